#pragma once

#include <QProcess>
#include <QString>

class VirtualDisplay;

// A window manager (openbox) on a virtual display, for the tests in which activation and focus
// follow a window manager's rules rather than the bare server's.
class WindowManager
{
public:
    explicit WindowManager(const VirtualDisplay &display);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Starts openbox with this home, its output going to the file log, and waits until it
    // manages the screen. On failure, error says why, naming the Debian package of a missing
    // openbox.
    bool start(const QString &home, const QString &log, QString *error);
    void stop();

    // The windows it manages (_NET_CLIENT_LIST), for reports.
    QString managedWindows() const;

private:
    const VirtualDisplay &display;
    QProcess process;
};
