#include "testing/xdriver/viewerdriver.h"
#include "testing/xdriver/windowmanager.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

// How long a dismissed dialog must stay away: the window manager hands the main window its focus
// back and the window repaints within a fraction of this.
constexpr int staysAwayMs = 3000;

} // namespace

// The viewer under a window manager, as a person meets it there: a font that cannot be drawn,
// its error dialog, and what happens after OK. Unlike the bare server of the other end-to-end
// test, openbox activates the main window again when the dialog goes, and so repaints it.
class EndToEndUnderWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void errorDialogStaysClosedAfterOk();

private:
    // Help, About and Escape: the main window gives its focus away and is handed it back.
    bool visitAbout();
    bool dialogStaysAway();

    // Why the last helper that returned false did so, in driver.why().
    ViewerDriver driver{QStringLiteral(QUIBRON_E2E_ARTEFACTS)};
    WindowManager windowManager{driver.display()};
};

void EndToEndUnderWindowManager::initTestCase()
{
    const QString dejaVuSans = QStringLiteral(QUIBRON_TEST_TRUETYPE_DIR "/DejaVuSans.ttf");
    QUIBRON_REQUIRE_FONT_FILES({dejaVuSans});
    QVERIFY2(driver.setUp({QStringLiteral("chosen")}), qPrintable(driver.why()));

    // The first installed font, drawn at start, is no font at all; the second is a real one.
    QFile broken(driver.fontsFolder() + QStringLiteral("/Broken.ttf"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();
    QVERIFY(QFile::copy(dejaVuSans, driver.fontsFolder() + QStringLiteral("/DejaVuSans.ttf")));

    QSettings settings(driver.settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastFolder"), driver.at(QStringLiteral("chosen")));
    settings.setValue(QStringLiteral("sampleText"), QStringLiteral("Quibron"));
    settings.sync();

    QString error;
    QVERIFY2(windowManager.start(driver.at(QStringLiteral("home")),
                                 driver.artefact(QStringLiteral("openbox.log")), &error),
             qPrintable(error));
    QVERIFY2(driver.start(), qPrintable(driver.why()));
}

void EndToEndUnderWindowManager::cleanupTestCase()
{
    driver.kill();
    windowManager.stop();
    driver.tearDown();
}

// OK on "Could not read font…" must close the dialog for good: the repaints that follow fail
// again and are traced, but show nothing until the user draws something else.
void EndToEndUnderWindowManager::errorDialogStaysClosedAfterOk()
{
    QString dialog;
    QVERIFY2(waitFor([&] { return !(dialog = driver.errorDialog()).isEmpty(); }),
             "no error dialog for a font that cannot be drawn");
    QVERIFY2(driver.screenshot(QStringLiteral("1-dialog")), qPrintable(driver.why()));

    // OK, then the window loses the focus to the About dialog and gets it back, twice.
    for (int round = 1; round <= 3; ++round) {
        const int errorsBefore = driver.tracedErrors();
        if (round == 1)
            QVERIFY2(driver.dismissErrorDialog(dialog), qPrintable(driver.why()));
        else
            QVERIFY2(visitAbout(), qPrintable(driver.why()));
        QVERIFY2(waitFor([&] { return driver.tracedErrors() > errorsBefore; }),
                 qPrintable(QStringLiteral("round %1: the window was not drawn again (no new "
                                           "error() line)")
                                .arg(round)));
        QVERIFY2(dialogStaysAway(),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(driver.why())));
        QVERIFY2(
            driver.screenshot(QStringLiteral("%1-after-ok-round-%2").arg(round + 1).arg(round)),
            qPrintable(driver.why()));
    }

    // A changed sample text is a drawing the user has not seen fail yet.
    QVERIFY2(driver.key({QStringLiteral("alt+s"), QStringLiteral("End"), QStringLiteral("x")}),
             qPrintable(driver.why()));
    QVERIFY2(waitFor([&] { return !(dialog = driver.errorDialog()).isEmpty(); }),
             "no error dialog after the sample text changed");
    QVERIFY2(driver.screenshot(QStringLiteral("5-dialog-for-new-text")), qPrintable(driver.why()));
    QVERIFY2(driver.dismissErrorDialog(dialog), qPrintable(driver.why()));
    QVERIFY2(dialogStaysAway(), qPrintable(QStringLiteral("the new dialog: ") + driver.why()));

    // Ctrl+Q quits, as File, Quit does.
    QVERIFY2(driver.activate(driver.mainWindow()), qPrintable(driver.why()));
    QVERIFY2(driver.quitWithShortcut(), qPrintable(driver.why()));
}

bool EndToEndUnderWindowManager::visitAbout()
{
    if (!driver.activate(driver.mainWindow()) || !driver.openHelpMenu() || !driver.chooseAbout())
        return false;
    driver.screenshot(QStringLiteral("about"));
    return driver.closeAbout();
}

bool EndToEndUnderWindowManager::dialogStaysAway()
{
    if (driver.errorDialogStaysAway(staysAwayMs))
        return true;
    // What the window manager lists, for the report.
    driver.setWhy(QStringLiteral("%1 (managed windows: %2)")
                      .arg(driver.why(), windowManager.managedWindows()));
    return false;
}

QUIBRON_TEST_GUILESS_MAIN(EndToEndUnderWindowManager)
#include "tst_e2ewm.moc"
