/*
 * Runs openbox as a child process on a virtual display and reports when it has taken over the
 * screen. start() launches it in the display's client environment and then polls a root window
 * property through xprop, so the display has to be started first. The display is held by reference
 * and must outlive this object.
 */
#include "testing/xdriver/windowmanager.h"

#include "testing/xdriver/findtool.h"
#include "testing/xdriver/viewerdriver.h"
#include "testing/xdriver/virtualdisplay.h"

WindowManager::WindowManager(const VirtualDisplay &display) : display(display) {}

WindowManager::~WindowManager()
{
    stop();
}

bool WindowManager::start(const QString &home, const QString &log, QString *error)
{
    const QString openbox = findTool(QStringLiteral("openbox"), QStringLiteral("openbox"), error);
    if (openbox.isEmpty())
        return false;
    process.setProcessEnvironment(display.clientEnvironment(home));
    // Sends error output to the same log file as standard output; both settings take effect only
    // if made before the process starts.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(log);
    process.start(openbox, {});
    if (!process.waitForStarted(waitMs)) {
        *error = QStringLiteral("openbox did not start: ") + process.errorString();
        return false;
    }
    // A window manager that follows the desktop standards names itself on the root window once
    // it manages the screen.
    if (!waitFor([&] {
            // A failed xprop gives an empty answer, which lacks these words, so the polling simply
            // goes on until waitFor's default limit.
            return display.property(QString(), QStringLiteral("_NET_SUPPORTING_WM_CHECK"))
                .contains("window id");
        })) {
        *error = QStringLiteral("openbox never took over the screen (see %1)").arg(log);
        return false;
    }
    return true;
}

// Killed without a request to terminate, so there is no ten-second grace period to sit through.
void WindowManager::stop()
{
    endProcess(process, Ending::Kill);
}

QString WindowManager::managedWindows() const
{
    return QString::fromLatin1(display.property(QString(), QStringLiteral("_NET_CLIENT_LIST")));
}
