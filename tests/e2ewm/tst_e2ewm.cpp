#include "testhome.h"
#include "virtualdisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

constexpr int waitMs = 30000;
constexpr int pollMs = 100;
// How long a dismissed dialog must stay away: the window manager hands the main window its focus
// back and the window repaints within a fraction of this.
constexpr int staysAwayMs = 3000;

bool waitFor(const std::function<bool()> &condition, int timeoutMs = waitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(pollMs);
    }
    return true;
}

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
    QString at(const QString &relative) const { return world.filePath(relative); }
    QString artefact(const QString &name) const
    {
        return QStringLiteral(QUIBRON_E2E_ARTEFACTS "/") + name;
    }
    QString traceLog() const { return at(QStringLiteral("work/trace.log")); }

    bool startWindowManager();
    bool startViewer();

    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr);
    QString dialogWindow();
    bool dismissDialog(const QString &dialog);
    bool visitAbout();
    bool dialogStaysAway();
    bool screenshot(const QString &name);
    int tracedErrors() const;

    QTemporaryDir world;
    VirtualDisplay display;
    QProcess windowManager;
    QProcess viewer;
    QString mainWindow;
    QString xdotoolProgram;
    QString importProgram;
    QString why;
};

void EndToEndUnderWindowManager::initTestCase()
{
    QVERIFY2(world.isValid(), qPrintable(world.errorString()));
    QVERIFY2(!world.path().contains(QStringLiteral("systemroot"), Qt::CaseInsensitive),
             qPrintable(world.path()));
    QDir artefacts(QStringLiteral(QUIBRON_E2E_ARTEFACTS));
    artefacts.removeRecursively();
    QVERIFY(artefacts.mkpath(QStringLiteral(".")));

    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty(),
             "openbox is not installed (Debian package openbox)");
    xdotoolProgram = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    importProgram = QStandardPaths::findExecutable(QStringLiteral("import"));
    QVERIFY2(!xdotoolProgram.isEmpty() && !importProgram.isEmpty(),
             "xdotool or ImageMagick's import is not installed (Debian packages xdotool, "
             "imagemagick)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty(),
             "xprop is not installed (Debian package x11-utils)");

    for (const char *folder : {"home", "config/Quibron", "data", "cache", "runtime", "work",
                               "windows/Fonts", "chosen", "x"})
        QVERIFY(QDir().mkpath(at(QLatin1String(folder))));
    QVERIFY(QFile::setPermissions(at(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The first installed font, drawn at start, is no font at all; the second is a real one.
    QFile broken(at(QStringLiteral("windows/Fonts/Broken.ttf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();
    QVERIFY(QFile::copy(QStringLiteral(QUIBRON_E2E_TTF_DIR "/DejaVuSans.ttf"),
                        at(QStringLiteral("windows/Fonts/DejaVuSans.ttf"))));

    {
        QSettings traceSettings(at(QStringLiteral("config/Unknown Organization.conf")),
                                QSettings::IniFormat);
        traceSettings.setValue(QStringLiteral("tracestatus"), QStringLiteral("logall"));
    }
    {
        QSettings settings(at(QStringLiteral("config/Quibron/Quibron.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("lastFolder"), at(QStringLiteral("chosen")));
        settings.setValue(QStringLiteral("sampleText"), QStringLiteral("Quibron"));
    }

    QString error;
    QVERIFY2(display.start(at(QStringLiteral("x")), &error), qPrintable(error));
    QVERIFY2(startWindowManager(), qPrintable(why));
    QVERIFY2(startViewer(), qPrintable(why));
}

void EndToEndUnderWindowManager::cleanupTestCase()
{
    for (QProcess *process : {&viewer, &windowManager}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->kill();
        process->waitForFinished(10000);
    }
    display.stop();
    QFile::copy(traceLog(), artefact(QStringLiteral("trace.log")));
}

// OK on "Could not read font…" must close the dialog for good: the repaints that follow fail
// again and are traced, but show nothing until the user draws something else.
void EndToEndUnderWindowManager::errorDialogStaysClosedAfterOk()
{
    QString dialog;
    QVERIFY2(waitFor([&] { return !(dialog = dialogWindow()).isEmpty(); }),
             "no error dialog for a font that cannot be drawn");
    QVERIFY2(screenshot(QStringLiteral("1-dialog")), qPrintable(why));

    // OK, then the window loses the focus to the About dialog and gets it back, twice.
    for (int round = 1; round <= 3; ++round) {
        const int errorsBefore = tracedErrors();
        if (round == 1)
            QVERIFY2(dismissDialog(dialog), qPrintable(why));
        else
            QVERIFY2(visitAbout(), qPrintable(why));
        QVERIFY2(waitFor([&] { return tracedErrors() > errorsBefore; }),
                 qPrintable(QStringLiteral("round %1: the window was not drawn again (no new "
                                           "error() line)")
                                .arg(round)));
        QVERIFY2(
            dialogStaysAway(),
            qPrintable(
                QStringLiteral("round %1: the error dialog came back (%2)").arg(round).arg(why)));
        QVERIFY2(screenshot(QStringLiteral("%1-after-ok-round-%2").arg(round + 1).arg(round)),
                 qPrintable(why));
    }

    // A changed sample text is a drawing the user has not seen fail yet.
    QVERIFY2(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                      QStringLiteral("alt+s"), QStringLiteral("End"), QStringLiteral("x")}),
             qPrintable(why));
    QVERIFY2(waitFor([&] { return !(dialog = dialogWindow()).isEmpty(); }),
             "no error dialog after the sample text changed");
    QVERIFY2(screenshot(QStringLiteral("5-dialog-for-new-text")), qPrintable(why));
    QVERIFY2(dismissDialog(dialog), qPrintable(why));
    QVERIFY2(dialogStaysAway(), qPrintable(QStringLiteral("the new dialog came back: ") + why));

    // Ctrl+Q quits, as File, Quit does.
    QVERIFY2(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow}),
             qPrintable(why));
    QVERIFY2(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}), qPrintable(why));
    QVERIFY2(viewer.waitForFinished(waitMs), "Ctrl+Q did not end the viewer");
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
}

bool EndToEndUnderWindowManager::startWindowManager()
{
    windowManager.setProcessEnvironment(display.clientEnvironment(at(QStringLiteral("home"))));
    windowManager.setProcessChannelMode(QProcess::MergedChannels);
    windowManager.setStandardOutputFile(artefact(QStringLiteral("openbox.log")));
    windowManager.start(QStringLiteral("openbox"), {});
    if (!windowManager.waitForStarted(waitMs)) {
        why = QStringLiteral("openbox did not start: ") + windowManager.errorString();
        return false;
    }
    // A window manager that follows the desktop standards names itself on the root window once
    // it manages the screen.
    QString xpropError;
    const bool managing = waitFor([&] {
        QByteArray output;
        display.run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &output,
                    &xpropError);
        return output.contains("window id");
    });
    if (!managing) {
        why = QStringLiteral("openbox never took over the screen (see openbox.log)");
        return false;
    }
    return true;
}

bool EndToEndUnderWindowManager::startViewer()
{
    QProcessEnvironment environment = display.clientEnvironment(at(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), at(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), at(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), at(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), at(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("SystemRoot"), at(QStringLiteral("windows")));
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (own.contains(QLatin1String(name)))
            environment.insert(QLatin1String(name), own.value(QLatin1String(name)));

    viewer.setProgram(QStringLiteral(QUIBRON_EXECUTABLE));
    viewer.setWorkingDirectory(at(QStringLiteral("work")));
    viewer.setProcessEnvironment(environment);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.setStandardOutputFile(artefact(QStringLiteral("viewer.log")));
    viewer.start();
    if (!viewer.waitForStarted(waitMs)) {
        why = QStringLiteral("the viewer did not start: ") + viewer.errorString();
        return false;
    }
    const bool shown = waitFor([&] {
        QByteArray output;
        QString error;
        display.run(xdotoolProgram,
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(viewer.processId()),
                     QStringLiteral("--name"), QStringLiteral("^MainWindow$")},
                    &output, &error);
        mainWindow = QString::fromLatin1(output).section(QLatin1Char('\n'), 0, 0).trimmed();
        return !mainWindow.isEmpty() || viewer.state() == QProcess::NotRunning;
    });
    if (!shown || mainWindow.isEmpty()) {
        why = QStringLiteral("no window titled \"MainWindow\" appeared (see viewer.log)");
        return false;
    }
    return true;
}

bool EndToEndUnderWindowManager::xdotool(const QStringList &arguments, QByteArray *output)
{
    QString error;
    if (display.run(xdotoolProgram, arguments, output, &error) == 0)
        return true;
    why = error;
    return false;
}

// The viewer's visible error dialog. QErrorMessage has the application's name for its title,
// which Qt sets in _NET_WM_NAME only, where xdotool's search does not look.
QString EndToEndUnderWindowManager::dialogWindow()
{
    // xdotool search exits with 1 when no window matches.
    QByteArray output;
    QString error;
    display.run(xdotoolProgram,
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(viewer.processId())},
                &output, &error);
    QStringList dialogs;
    for (const QString &window :
         QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QByteArray name;
        display.run(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")}, &name, &error);
        if (name.trimmed().endsWith("= \"Quibron\""))
            dialogs << window;
    }
    return dialogs.size() == 1 ? dialogs.first() : QString();
}

bool EndToEndUnderWindowManager::dismissDialog(const QString &dialog)
{
    // Return presses the dialog's default button, OK.
    if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog}) ||
        !xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
        return false;
    if (waitFor([&] { return dialogWindow().isEmpty(); }))
        return true;
    why = QStringLiteral("OK did not close the error dialog");
    return false;
}

// Help, About and Escape: the main window gives its focus away and is handed it back.
bool EndToEndUnderWindowManager::visitAbout()
{
    // "Help" has no mnemonic: the keyboard reaches it from the File menu.
    const QStringList about = {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("^About$")};
    if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow}) ||
        !xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"),
                  QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("a")}))
        return false;
    if (!waitFor([&] { return xdotool(about); })) {
        why = QStringLiteral("the About dialog did not open");
        return false;
    }
    screenshot(QStringLiteral("about"));
    if (!xdotool({QStringLiteral("key"), QStringLiteral("Escape")}))
        return false;
    if (!waitFor([&] { return !xdotool(about); })) {
        why = QStringLiteral("Escape did not close the About dialog");
        return false;
    }
    return true;
}

bool EndToEndUnderWindowManager::dialogStaysAway()
{
    const bool cameBack = waitFor([&] { return !dialogWindow().isEmpty(); }, staysAwayMs);
    if (!cameBack)
        return true;
    // What the window manager lists, for the report.
    QByteArray clients;
    QString error;
    display.run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}, &clients, &error);
    screenshot(QStringLiteral("failure-dialog-back"));
    why = QStringLiteral("managed windows: ") + QString::fromLatin1(clients).trimmed();
    return false;
}

bool EndToEndUnderWindowManager::screenshot(const QString &name)
{
    const QString file = artefact(name + QStringLiteral(".png"));
    QString error;
    if (display.run(
            importProgram,
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:") + file},
            nullptr, &error) != 0) {
        why = error;
        return false;
    }
    return true;
}

int EndToEndUnderWindowManager::tracedErrors() const
{
    QFile file(traceLog());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count("->error(): "));
}

QUIBRON_TEST_GUILESS_MAIN(EndToEndUnderWindowManager)
#include "tst_e2ewm.moc"
