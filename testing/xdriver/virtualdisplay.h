#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A private X server (Xvfb) on the first free display number, reachable only with its own
// cookie, and the X clients run against it (xdotool, import, xprop).
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Starts the server; its authority file goes into folder. On failure, error says why, naming
    // the Debian package of a missing server or tool.
    bool start(const QString &folder, QString *error);
    void stop();

    // ":N", once started.
    QString name() const;
    // An environment that holds no more than an X client needs: the display, its authority
    // file, a home, the program path and a UTF-8 locale.
    QProcessEnvironment clientEnvironment(const QString &home) const;

    // Runs an X client to its end. Returns its exit code, or -1 (with error set) when it could
    // not start, crashed or was still running after timeoutMs.
    int run(const QString &program, const QStringList &arguments, QByteArray *output,
            QString *error, int timeoutMs = 20000) const;

    // xprop's line for the property of the window, or of the root window for an empty window;
    // empty when the window has no such property or xprop failed.
    QByteArray property(const QString &window, const QString &name) const;

private:
    QProcess server;
    QString display;
    QString authority;
    QString xprop;
};

// How endProcess ends a program started against the display.
enum class Ending
{
    // Asked to terminate, and killed only when it has not after ten seconds.
    TerminateFirst,
    Kill,
};

// Ends the program and waits for it; nothing when it is not running.
void endProcess(QProcess &process, Ending how);
