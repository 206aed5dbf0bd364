/*
 * Drives the viewer from outside: QProcess starts and ends it, while programs run through the
 * VirtualDisplay send its keys, search its windows and take pictures. findTools() has to succeed
 * before anything that uses xdotool or import, and start() before calls that need the process id
 * or main window id. Slow effects are awaited by polling with waitFor() rather than by fixed
 * pauses. Failing steps generally leave their message in the shared reason, which a later failure
 * overwrites.
 */
#include "viewerdriver.h"

#include "fixtures.h"
#include "virtualdisplay.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QMap>
#include <QTest>

// The condition is tested before the deadline, so it is evaluated at least once even with a
// timeout of 0, and a change during the last pause still counts.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(pollMs);
    }
    return true;
}

QStringList aboutTitle()
{
    return {QStringLiteral("--name"), QStringLiteral("^About$")};
}

// The display is held by reference and must outlive the driver.
ViewerDriver::ViewerDriver(const VirtualDisplay &display, const QString &artefacts)
    : display(display), artefacts(artefacts)
{
}

ViewerDriver::~ViewerDriver()
{
    kill();
}

bool ViewerDriver::findTools()
{
    xdotoolProgram = findTool(QStringLiteral("xdotool"), QStringLiteral("xdotool"), &reason);
    if (xdotoolProgram.isEmpty())
        return false;
    importProgram = findTool(QStringLiteral("import"), QStringLiteral("imagemagick"), &reason);
    return !importProgram.isEmpty();
}

QString ViewerDriver::artefact(const QString &name) const
{
    return artefacts + QLatin1Char('/') + name;
}

void ViewerDriver::kill()
{
    // Waiting after the kill lets the process reach NotRunning, which QProcess needs before it can
    // be started again.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

bool ViewerDriver::start(const QProcessEnvironment &environment, const QString &workingFolder)
{
    // Counted before the launch, so the first log is viewer-1.log and a failed launch uses up a
    // number too.
    ++runs;
    process.setProgram(QStringLiteral(QUIBRON_EXECUTABLE));
    process.setArguments({});
    process.setWorkingDirectory(workingFolder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(artefact(QStringLiteral("viewer-%1.log").arg(runs)));
    process.start();
    if (!process.waitForStarted(waitMs)) {
        reason = QStringLiteral("the viewer did not start: ") + process.errorString();
        return false;
    }

    // With --all a window must match both the process id and the title; xdotool otherwise accepts
    // a match on either.
    const QStringList title = {QStringLiteral("--all"), QStringLiteral("--pid"),
                               QString::number(process.processId()), QStringLiteral("--name"),
                               QStringLiteral("^MainWindow$")};
    QStringList found;
    // The end of the process also ends the wait, so an early exit is reported at once instead of
    // after 2 * 30000 ms, or 60 s.
    const bool shown = waitFor(
        [&] {
            found = visibleWindows(title);
            return !found.isEmpty() || process.state() == QProcess::NotRunning;
        },
        2 * waitMs);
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
    if (!key({QStringLiteral("alt+f")}))
        return false;
    // The q must not be sent before the menu is open, or it would go to the main window.
    if (!waitForPopup(&fileMenu)) {
        reason = QStringLiteral("Alt+F opened no File menu: ") + reason;
        return false;
    }
    if (!key({QStringLiteral("q")}))
        return false;
    if (!process.waitForFinished(waitMs)) {
        reason = QStringLiteral("File, Quit did not end the viewer within %1 s").arg(waitMs / 1000);
        return false;
    }
    // Both are checked because an exit code means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        reason = QStringLiteral("the viewer ended with exit code %1 (%2)")
                     .arg(process.exitCode())
                     .arg(process.exitStatus() == QProcess::NormalExit ? "normal exit" : "crash");
        return false;
    }
    return true;
}

bool ViewerDriver::xdotool(const QStringList &arguments, QByteArray *output)
{
    QString error;
    // The error goes through a local, so a successful call leaves an earlier reason untouched.
    if (display.run(xdotoolProgram, arguments, output, &error) == 0)
        return true;
    reason = error;
    return false;
}

bool ViewerDriver::key(const QStringList &keys)
{
    return xdotool(
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys);
}

QStringList ViewerDriver::visibleWindows(const QStringList &conditions)
{
    // xdotool search exits with 1 when no window matches.
    QByteArray output;
    QString error;
    // The exit code is ignored, so a search that fails outright also gives an empty list and
    // leaves reason alone.
    display.run(xdotoolProgram,
                QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + conditions,
                &output, &error);
    return QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The viewer's open menus: its visible windows other than the main window and the About dialog.
QStringList ViewerDriver::openPopups()
{
    QStringList windows =
        visibleWindows({QStringLiteral("--pid"), QString::number(process.processId())});
    windows.removeAll(mainWindowId);
    // Without an About dialog value(0) is an empty string, which matches no id and removes
    // nothing.
    windows.removeAll(visibleWindows(aboutTitle()).value(0));
    return windows;
}

bool ViewerDriver::waitForPopup(QString *popup, const QString &unlike)
{
    const bool opened = waitFor([&] {
        const QStringList popups = openPopups();
        // Passing the previous menu's id as unlike keeps that menu, still open, from being taken
        // for the new one. Two popups at once keep the wait going.
        if (popups.size() != 1 || popups.first() == unlike)
            return false;
        *popup = popups.first();
        return true;
    });
    if (!opened)
        reason = QStringLiteral("no menu opened within %1 s").arg(waitMs / 1000);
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
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindowId});
}

std::optional<QRect> ViewerDriver::windowGeometry(const QString &window)
{
    QByteArray output;
    // An empty id gives nullopt without setting reason.
    if (window.isEmpty() ||
        !xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &output))
        return std::nullopt;
    QMap<QString, int> values;
    // A line such as WIDTH=640 is stored as 640 under WIDTH; a key that is absent later reads as
    // 0.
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
    if (display.run(
            importProgram,
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:") + file},
            nullptr, &error) != 0) {
        reason = error;
        return false;
    }
    *shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    // Import can succeed and still leave a file Qt cannot load; converting a null image gives a
    // null image, so one check covers both steps.
    if (shot->isNull()) {
        reason = QStringLiteral("the screenshot %1 cannot be read").arg(file);
        return false;
    }
    return true;
}
