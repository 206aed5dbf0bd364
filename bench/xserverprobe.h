#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

// The bench's own connection to an X server, beside the programs that it measures there: it sees
// every rectangle that any window puts on the screen (the DAMAGE extension on the root window)
// and presses keys as a keyboard would (the XTEST extension). The one place of the bench that
// speaks X11 and reads /proc; it exists on X11 systems only.
class XServerProbe
{
public:
    using Clock = std::chrono::steady_clock;

    XServerProbe();
    ~XServerProbe();
    XServerProbe(const XServerProbe &) = delete;
    XServerProbe &operator=(const XServerProbe &) = delete;

    // Connects to the display with the cookie of the authority file.
    bool open(const QString &display, const QString &authority, QString *error);

    // Drops the rectangles reported so far.
    void discard();
    // Waits for a rectangle of at least minArea pixels reaching the screen while accept() holds,
    // and returns when the bench learnt of it; nothing when none came within timeoutMs.
    std::optional<Clock::time_point> waitForDamage(int minArea, const std::function<bool()> &accept,
                                                   int timeoutMs);
    // Waits until no rectangle has reached the screen for quietMs, or timeoutMs have passed.
    void waitForQuiet(int quietMs, int timeoutMs);

    // Gives the keyboard focus to the largest window on the screen.
    bool focusLargestWindow();
    // Presses the keys (X key symbol names such as "Alt_L", "s", "BackSpace") in order and
    // releases them in reverse order; returns the moment just before the first press.
    std::optional<Clock::time_point> pressKeys(const QStringList &keys);

private:
    struct Connection;
    Connection *connection = nullptr;
};

// The resident memory of a running process, from /proc/<pid>/status; nothing where that is not
// readable.
std::optional<qint64> residentBytes(qint64 pid);
