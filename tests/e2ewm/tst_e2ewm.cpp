#include "testing/xdriver/viewerdriver.h"
#include "testing/xdriver/windowmanager.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <algorithm>

namespace {

// How long a dismissed dialog must stay away, and how long a paint that ought not to come is
// waited for: the window manager hands the main window its focus back within a fraction of this.
constexpr int staysAwayMs = 3000;

} // namespace

// The viewer under a window manager, as a person meets it there: a font that cannot be drawn,
// its error dialog, and what happens after OK. Unlike the bare server of the other end-to-end
// test, openbox activates the main window again when the dialog goes, which changes nothing that
// the sample shows.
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
    // The sample's chunks drawn since that offset of the trace log.
    int paintsSince(qint64 offset) const;

    // Why the last helper that returned false did so, in driver.why().
    ViewerDriver driver{QStringLiteral(QUIBRON_E2E_ARTEFACTS)};
    WindowManager windowManager{driver.display()};
    QString broken;
    QString dejaVuSans;
};

void EndToEndUnderWindowManager::initTestCase()
{
    const QString font = QStringLiteral(QUIBRON_TEST_TRUETYPE_DIR "/DejaVuSans.ttf");
    QUIBRON_REQUIRE_FONT_FILES({font});
    QVERIFY2(driver.setUp({QStringLiteral("chosen")}), qPrintable(driver.why()));

    // The first installed font, drawn at start, is no font at all; the second is a real one.
    broken = driver.fontsFolder() + QStringLiteral("/Broken.ttf");
    dejaVuSans = driver.fontsFolder() + QStringLiteral("/DejaVuSans.ttf");
    QFile noFont(broken);
    QVERIFY(noFont.open(QIODevice::WriteOnly));
    noFont.write(QByteArray(4096, '\x5a'));
    noFont.close();
    QVERIFY(QFile::copy(font, dejaVuSans));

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

// OK on "Could not read font…" must close the dialog for good. Nothing that the sample shows
// changes when the window loses its activation and gets it back, so it is not drawn again then,
// nor when the focus moves into the sample text or into the list whose font it shows; another
// text or another font is drawn once.
void EndToEndUnderWindowManager::errorDialogStaysClosedAfterOk()
{
    QString dialog;
    QVERIFY2(waitFor([&] { return !(dialog = driver.errorDialog()).isEmpty(); }),
             "no error dialog for a font that cannot be drawn");
    QVERIFY2(driver.screenshot(QStringLiteral("1-dialog")), qPrintable(driver.why()));

    // OK, then the window loses the focus to the About dialog and gets it back, twice.
    for (int round = 1; round <= 3; ++round) {
        const qint64 mark = driver.traceEnd();
        if (round == 1)
            QVERIFY2(driver.dismissErrorDialog(dialog), qPrintable(driver.why()));
        else
            QVERIFY2(visitAbout(), qPrintable(driver.why()));
        QVERIFY2(dialogStaysAway(),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(driver.why())));
        QVERIFY2(paintsSince(mark) == 0,
                 qPrintable(QStringLiteral("round %1: the sample was drawn again, %2 chunks")
                                .arg(round)
                                .arg(paintsSince(mark))));
        QVERIFY2(
            driver.screenshot(QStringLiteral("%1-after-ok-round-%2").arg(round + 1).arg(round)),
            qPrintable(driver.why()));
    }

    // Alt+S puts the focus into the sample text, and Tab twice from there into the installed
    // list, through the sample view; the list's font is the one shown.
    qint64 mark = driver.traceEnd();
    QVERIFY2(driver.key({QStringLiteral("alt+s")}), qPrintable(driver.why()));
    QTest::qWait(staysAwayMs);
    QCOMPARE(paintsSince(mark), 0);
    QVERIFY2(driver.key({QStringLiteral("Tab"), QStringLiteral("Tab")}), qPrintable(driver.why()));
    QVERIFY2(dialogStaysAway(), qPrintable(driver.why()));
    QCOMPARE(paintsSince(mark), 0);

    // A changed sample text is a drawing the user has not seen fail yet.
    mark = driver.traceEnd();
    QVERIFY2(driver.key({QStringLiteral("alt+s"), QStringLiteral("End"), QStringLiteral("x")}),
             qPrintable(driver.why()));
    QVERIFY2(waitFor([&] { return !(dialog = driver.errorDialog()).isEmpty(); }),
             "no error dialog after the sample text changed");
    QVERIFY2(driver.screenshot(QStringLiteral("5-dialog-for-new-text")), qPrintable(driver.why()));
    QVERIFY2(driver.dismissErrorDialog(dialog), qPrintable(driver.why()));
    QVERIFY2(dialogStaysAway(), qPrintable(QStringLiteral("the new dialog: ") + driver.why()));
    QCOMPARE(paintsSince(mark), 1);

    // The next font down in the installed list, drawn once.
    QVERIFY2(driver.key({QStringLiteral("Tab"), QStringLiteral("Tab")}), qPrintable(driver.why()));
    QTest::qWait(staysAwayMs);
    QCOMPARE(paintsSince(mark), 1);
    mark = driver.traceEnd();
    QVERIFY2(driver.key({QStringLiteral("Down")}), qPrintable(driver.why()));
    QVERIFY2(driver.waitForRow(QStringLiteral("listWidget"), dejaVuSans, mark),
             qPrintable(driver.why()));
    QTest::qWait(staysAwayMs);
    QCOMPARE(paintsSince(mark), 1);

    // Ctrl+Q quits, as File, Quit does.
    QVERIFY2(driver.activate(driver.mainWindow()), qPrintable(driver.why()));
    QVERIFY2(driver.quitWithShortcut(), qPrintable(driver.why()));
}

int EndToEndUnderWindowManager::paintsSince(qint64 offset) const
{
    // The sample text is one chunk: one line a paint.
    const QStringList entries = driver.traceSince(offset);
    return int(std::count_if(entries.cbegin(), entries.cend(), [](const QString &entry) {
        return entry.startsWith(QLatin1String("font data: "));
    }));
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
