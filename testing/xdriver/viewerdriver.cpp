/*
 * Runs the viewer as a separate process among temporary folders of its own and works it from
 * outside: xdotool sends the keys and finds the windows, import takes the screenshots, and the
 * trace log tells what the viewer did. setUp has to succeed first, since start and the steps after
 * it need the tools, the folders and the running x that it prepares; tearDown ends the viewer and
 * x and keeps the logs. A step that changes the viewer typically sends a key, then polls with
 * waitFor until the result can be seen. Failures travel as a false result with the explanation in
 * reason, which a calling step may prefix with its own context.
 */
#include "testing/xdriver/viewerdriver.h"

#include "testing/xdriver/findtool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace {

// "yyyy-MM-dd hh:mm:ss.zzz->" in front of every trace log line.
constexpr int stampLength = 25;

// The xdotool search conditions that find the About dialog.
QStringList aboutTitle()
{
    // xdotool takes the name as a regular expression; the anchors keep out longer titles that
    // merely contain the word.
    return {QStringLiteral("--name"), QStringLiteral("^About$")};
}

void keepCopy(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite, so an older copy has to go first.
    QFile::remove(to);
    QFile::copy(from, to);
}

} // namespace

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it is tried at least once even with a
    // timeout of 0, and once more after the last pause.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // qWait keeps this process's event loop running between two tries, where a plain sleep
        // would hold up its events.
        QTest::qWait(pollMs);
    }
    return true;
}

ViewerDriver::ViewerDriver(const QString &artefacts) : artefacts(artefacts) {}

ViewerDriver::~ViewerDriver()
{
    kill();
}

bool ViewerDriver::setUp(const QStringList &folders)
{
    if (!world.isValid()) {
        reason = world.errorString();
        return false;
    }
    // The viewer takes the first environment entry that mentions SystemRoot anywhere, value
    // included, for the Windows folder: no other entry that it is given may name it.
    if (world.path().contains(QStringLiteral("systemroot"), Qt::CaseInsensitive)) {
        reason = QStringLiteral("the temporary folder %1 names SystemRoot").arg(world.path());
        return false;
    }

    // Results of an earlier run are cleared away, so that what lies here afterwards belongs to
    // this run. The folder itself goes too and is made again.
    QDir artefactsFolder(artefacts);
    artefactsFolder.removeRecursively();
    if (!artefactsFolder.mkpath(QStringLiteral("."))) {
        reason = QStringLiteral("cannot make ") + artefacts;
        return false;
    }

    // findTool writes its message straight into reason, so an empty path needs no message here.
    xdotoolProgram = findTool(QStringLiteral("xdotool"), QStringLiteral("xdotool"), &reason);
    if (xdotoolProgram.isEmpty())
        return false;
    importProgram = findTool(QStringLiteral("import"), QStringLiteral("imagemagick"), &reason);
    if (importProgram.isEmpty())
        return false;

    const QStringList own = {QStringLiteral("home"),          QStringLiteral("config/Quibron"),
                             QStringLiteral("data"),          QStringLiteral("cache"),
                             QStringLiteral("runtime"),       QStringLiteral("work"),
                             QStringLiteral("windows/Fonts"), QStringLiteral("x")};
    // The caller's folders are made inside the temporary world like the fixed ones, so their paths
    // are relative to it.
    for (const QString &folder : own + folders) {
        if (!QDir().mkpath(at(folder))) {
            reason = QStringLiteral("cannot make ") + at(folder);
            return false;
        }
    }
    // The XDG base directory specification wants the runtime folder open to its owner alone;
    // mkpath gives no such guarantee.
    if (!QFile::setPermissions(at(QStringLiteral("runtime")),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        reason = QStringLiteral("cannot make the runtime folder private");
        return false;
    }

    // Read before main, from the store that has neither organization nor application name.
    {
        // The inner block matters: the settings object writes its file at the latest when it is
        // destroyed, which is thus before any viewer can start and read it.
        QSettings traceSettings(at(QStringLiteral("config/Unknown Organization.conf")),
                                QSettings::IniFormat);
        traceSettings.setValue(QStringLiteral("tracestatus"), QStringLiteral("logall"));
    }

    // Comes last because x is given a folder made above.
    return x.start(at(QStringLiteral("x")), &reason);
}

void ViewerDriver::tearDown()
{
    // The viewer ends before the display it draws on goes away, and before its log and settings
    // are copied, so neither file changes under the copy.
    kill();
    x.stop();
    // The viewer's own records of the run, beside the screenshots.
    keepCopy(traceLog(), artefact(QStringLiteral("trace.log")));
    keepCopy(settingsFile(), artefact(QStringLiteral("Quibron.conf")));
}

QString ViewerDriver::artefact(const QString &name) const
{
    return artefacts + QLatin1Char('/') + name;
}

void ViewerDriver::kill()
{
    endProcess(process, Ending::Kill);
}

QProcessEnvironment ViewerDriver::viewerEnvironment() const
{
    QProcessEnvironment environment = x.clientEnvironment(at(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), at(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), at(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), at(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), at(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (windowsFontFolder)
        environment.insert(QStringLiteral("SystemRoot"), at(QStringLiteral("windows")));
    // Inserted after the fixed entries, so a variable set here replaces one of the same name
    // above, such as QT_QPA_PLATFORM.
    environment.insert(extraVariables);
    // A sanitizer build runs the viewer under the same sanitizer settings as the tests.
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    // Only options that the tests' own environment really has are passed on; they replace a value
    // from the extra variables.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (own.contains(QLatin1String(name)))
            environment.insert(QLatin1String(name), own.value(QLatin1String(name)));
    return environment;
}

bool ViewerDriver::start()
{
    // Counted up before the log is named, so a restart writes to a new viewer log and leaves the
    // previous one intact.
    ++runs;
    process.setProgram(QStringLiteral(QUIBRON_EXECUTABLE));
    process.setArguments({});
    process.setWorkingDirectory(at(QStringLiteral("work")));
    process.setProcessEnvironment(viewerEnvironment());
    // Standard error joins standard output, so both end up in the one log file set below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(artefact(QStringLiteral("viewer-%1.log").arg(runs)));
    process.start();
    if (!process.waitForStarted(waitMs)) {
        reason = QStringLiteral("the viewer did not start: ") + process.errorString();
        return false;
    }

    // Without --all, xdotool accepts a window that meets any one of the conditions; here the
    // process and the title must both match.
    const QStringList title = {QStringLiteral("--all"), QStringLiteral("--pid"),
                               QString::number(process.processId()), QStringLiteral("--name"),
                               QStringLiteral("^MainWindow$")};
    QStringList found;
    // The wait also ends when the process does, so a viewer that dies at once is not waited for
    // until the timeout.
    const bool shown = waitFor(
        [&] {
            found = visibleWindows(title);
            return !found.isEmpty() || process.state() == QProcess::NotRunning;
        },
        2 * waitMs);
    // Has to be asked before shown: the wait counts as successful for an ended process too, with
    // no window found.
    if (process.state() == QProcess::NotRunning) {
        reason =
            QStringLiteral("the viewer ended with exit code %1 before its window appeared (see "
                           "viewer-%2.log)")
                .arg(process.exitCode())
                .arg(runs);
        return false;
    }
    if (!shown) {
        reason = QStringLiteral("no window titled \"MainWindow\" appeared within %1 s")
                     .arg(2 * waitMs / 1000);
        return false;
    }
    mainWindowId = found.first();
    return true;
}

bool ViewerDriver::quit()
{
    QString fileMenu;
    // The steps run from left to right and stop at the first failure, whose reason is kept. The q
    // goes to the open File menu, so it must not be sent before the menu is there.
    return openFileMenu(&fileMenu) && key({QStringLiteral("q")}) &&
           ended(QStringLiteral("File, Quit"));
}

bool ViewerDriver::quitWithShortcut()
{
    return key({QStringLiteral("ctrl+q")}) && ended(QStringLiteral("Ctrl+Q"));
}

bool ViewerDriver::ended(const QString &how)
{
    if (!process.waitForFinished(waitMs)) {
        reason =
            QStringLiteral("%1 did not end the viewer within %2 s").arg(how).arg(waitMs / 1000);
        return false;
    }
    // Leaving in time is not enough: a crash or a non-zero exit code fails the step as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        reason = QStringLiteral("after %1 the viewer ended with exit code %2 (%3)")
                     .arg(how)
                     .arg(process.exitCode())
                     .arg(process.exitStatus() == QProcess::NormalExit ? "normal exit" : "crash");
        return false;
    }
    return true;
}

bool ViewerDriver::xdotool(const QStringList &arguments, QByteArray *output)
{
    QString error;
    if (x.run(xdotoolProgram, arguments, output, &error) == 0)
        return true;
    reason = error;
    return false;
}

bool ViewerDriver::key(const QStringList &keys)
{
    // No window is named, so the keys go to whichever one has the keyboard focus; callers must see
    // to the focus first. The delay is in milliseconds and spaces the keystrokes.
    return xdotool(
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys);
}

QStringList ViewerDriver::visibleWindows(const QStringList &conditions)
{
    // xdotool search exits with 1 when no window matches.
    QByteArray output;
    // The message stays in this local variable: pollers call this again and again, and finding no
    // window is an ordinary answer that must not overwrite reason.
    QString error;
    x.run(xdotoolProgram,
          QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + conditions,
          &output, &error);
    // The output has one window id to a line: "123\n456\n" becomes the two entries 123 and 456,
    // and no output becomes an empty list.
    return QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The viewer's open menus: its visible windows other than the main window and the About dialog.
QStringList ViewerDriver::openPopups()
{
    QStringList windows =
        visibleWindows({QStringLiteral("--pid"), QString::number(process.processId())});
    windows.removeAll(mainWindowId);
    // Without an About dialog this removes an empty string, which the list cannot contain.
    windows.removeAll(aboutDialog());
    return windows;
}

// Waits until exactly one popup is open and it is not the window given as unlike. *popup is
// written only on success.
bool ViewerDriver::waitForPopup(QString *popup, const QString &unlike, int timeoutMs)
{
    const bool opened = waitFor(
        [&] {
            const QStringList popups = openPopups();
            // While one menu replaces another, both or just the old one may still be visible;
            // neither state counts as opened.
            if (popups.size() != 1 || popups.first() == unlike)
                return false;
            *popup = popups.first();
            return true;
        },
        timeoutMs);
    if (!opened)
        reason = QStringLiteral("no menu opened within %1 ms").arg(timeoutMs);
    return opened;
}

bool ViewerDriver::waitForNoPopup()
{
    if (waitFor([&] { return openPopups().isEmpty(); }))
        return true;
    reason = QStringLiteral("the menu stayed open");
    return false;
}

bool ViewerDriver::focusMainWindow()
{
    // Sets the input focus directly, whereas activate below asks the window manager to bring the
    // window forward. With --sync both wait until the change has taken place.
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindowId});
}

bool ViewerDriver::activate(const QString &window)
{
    return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

std::optional<QRect> ViewerDriver::windowGeometry(const QString &window)
{
    QByteArray output;
    if (window.isEmpty() ||
        !xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &output))
        return std::nullopt;
    QMap<QString, int> values;
    // Splits lines of the form NAME=number: "WIDTH=640" gives the key WIDTH and the value 640. A
    // name that is absent from the output reads as 0 below.
    for (const QString &line : QString::fromLatin1(output).split(QLatin1Char('\n')))
        values.insert(line.section(QLatin1Char('='), 0, 0),
                      line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

bool ViewerDriver::screenshot(const QString &name, QImage *shot)
{
    const QString file = artefact(name + QStringLiteral(".png"));
    QString error;
    // Captures the root window, so menus and dialogs, which are X windows of their own, are in the
    // picture along with the main window.
    if (x.run(importProgram,
              {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:") + file},
              nullptr, &error) != 0) {
        reason = error;
        return false;
    }
    // The file is the product in any case; reading it back is only for callers that want the
    // pixels, always in one 32-bit format whatever the PNG holds.
    if (!shot)
        return true;
    *shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    // Converting a null image gives a null image, so an unreadable file is still noticed after the
    // conversion.
    if (shot->isNull()) {
        reason = QStringLiteral("the screenshot %1 cannot be read").arg(file);
        return false;
    }
    return true;
}

bool ViewerDriver::openFileMenu(QString *menu)
{
    if (!key({QStringLiteral("alt+f")}))
        return false;
    if (waitForPopup(menu))
        return true;
    // waitForPopup has just set reason; it becomes the tail of the fuller message.
    reason = QStringLiteral("Alt+F opened no File menu: ") + reason;
    return false;
}

bool ViewerDriver::openHelpMenu()
{
    QString fileMenu;
    QString helpMenu;
    // Right moves from the open File menu to its neighbour in the menu bar, so File has to be open
    // first.
    if (!openFileMenu(&fileMenu) || !key({QStringLiteral("Right")}))
        return false;
    // Passing the File menu's window keeps it from being taken for the Help menu while it is still
    // on the screen.
    if (!waitForPopup(&helpMenu, fileMenu)) {
        reason = QStringLiteral("no Help menu: ") + reason;
        return false;
    }
    return true;
}

bool ViewerDriver::chooseAbout()
{
    // The letter picks an entry of the menu that is open, so openHelpMenu has to come before this.
    if (!key({QStringLiteral("a")}))
        return false;
    if (waitFor([&] { return !aboutDialog().isEmpty(); }))
        return true;
    reason = QStringLiteral("the About dialog did not appear");
    return false;
}

bool ViewerDriver::closeAbout()
{
    if (!key({QStringLiteral("Escape")}))
        return false;
    if (waitFor([&] { return aboutDialog().isEmpty(); }))
        return true;
    reason = QStringLiteral("Escape did not close the About dialog");
    return false;
}

QString ViewerDriver::aboutDialog()
{
    // value(0) gives an empty string when the list is empty, where first() would not be allowed.
    return visibleWindows(aboutTitle()).value(0);
}

// QErrorMessage has the application's name for its title, which Qt sets in _NET_WM_NAME only,
// where xdotool's search does not look.
QString ViewerDriver::errorDialog()
{
    QStringList dialogs;
    // The opening quote is part of the compared ending, so the whole title must be Quibron; a
    // longer title that just ends in that word does not match.
    for (const QString &window :
         visibleWindows({QStringLiteral("--pid"), QString::number(process.processId())}))
        if (x.property(window, QStringLiteral("_NET_WM_NAME")).endsWith("= \"Quibron\""))
            dialogs << window;
    // Only a single match is an answer: two such windows give an empty string, just as none does.
    return dialogs.size() == 1 ? dialogs.first() : QString();
}

bool ViewerDriver::dismissErrorDialog(const QString &dialog)
{
    // Return presses the dialog's default button, OK.
    if (!activate(dialog) || !key({QStringLiteral("Return")}))
        return false;
    if (waitFor([&] { return errorDialog().isEmpty(); }))
        return true;
    reason = QStringLiteral("OK did not close the error dialog");
    return false;
}

bool ViewerDriver::errorDialogStaysAway(int timeoutMs)
{
    // Success means waiting out the whole of timeoutMs; only a dialog that appears ends the wait
    // early.
    if (!waitFor([&] { return !errorDialog().isEmpty(); }, timeoutMs))
        return true;
    // Taken before reason is set, since a screenshot that fails writes a reason of its own.
    screenshot(QStringLiteral("failure-dialog-back"));
    reason = QStringLiteral("the error dialog came back");
    return false;
}

qint64 ViewerDriver::traceEnd() const
{
    // Take this before an action and hand it to waitForTrace afterwards, so that older entries
    // cannot satisfy the wait. A log that does not exist yet has size 0, which means reading from
    // its start.
    return QFileInfo(traceLog()).size();
}

QStringList ViewerDriver::traceSince(qint64 offset) const
{
    QFile file(traceLog());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Empty parts are kept, so there is at least one element to remove even when nothing new was
    // logged.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast(); // still being written, or empty
    // A line shorter than the stamp becomes empty rather than failing.
    for (QString &line : lines)
        line.remove(0, stampLength);
    return lines;
}

bool ViewerDriver::waitForTrace(const QString &entry, qint64 offset)
{
    // Each try reads the log again from offset. The entry must equal a whole line without its
    // stamp; a part of a line is not enough.
    if (waitFor([&] { return traceSince(offset).contains(entry); }))
        return true;
    reason = QStringLiteral("the trace log never said \"%1\"").arg(entry);
    return false;
}

bool ViewerDriver::waitForRow(const QString &list, const QString &path, qint64 offset)
{
    // Both values go in with one arg call, so a path that itself contains "%1" or "%2" is left as
    // it is.
    return waitForTrace(QStringLiteral("selectedFont-%1: %2").arg(list, path), offset);
}

int ViewerDriver::tracedErrors() const
{
    // Offset 0 takes in the whole log, so the count covers everything logged there so far, not
    // just the latest action.
    const QStringList entries = traceSince(0);
    return int(std::count_if(entries.cbegin(), entries.cend(), [](const QString &entry) {
        return entry.startsWith(QLatin1String("error(): "));
    }));
}
