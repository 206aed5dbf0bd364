/*
 * Watches and drives other programs through an X connection of its own. open() must succeed before
 * the other members are used, since they go through the connection without checking it. It asks
 * for damage events on the root window, and these queue up until discard() or one of the waits
 * reads them, so events left from earlier drawing can satisfy a later waitForDamage(). pressKeys()
 * and waitForDamage() return times of the same steady clock, which can be subtracted from each
 * other. residentBytes() stands apart and needs no connection.
 */
#include "bench/xserverprobe.h"

#include <QByteArray>
#include <QFile>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <algorithm>
#include <vector>

struct XServerProbe::Connection
{
    Display *display = nullptr;
    Damage damage = 0;
    // The server assigns extension event numbers at run time, so a damage event is recognised by
    // this base plus XDamageNotify.
    int damageEventBase = 0;
};

XServerProbe::XServerProbe() = default;

XServerProbe::~XServerProbe()
{
    if (!connection)
        return;
    // Zero when open() found an extension lacking: it has stored the connection by then, so the
    // display is still closed here.
    if (connection->damage)
        XDamageDestroy(connection->display, connection->damage);
    XCloseDisplay(connection->display);
    delete connection;
}

bool XServerProbe::open(const QString &display, const QString &authority, QString *error)
{
    // Xlib finds the cookie through the environment only.
    qputenv("XAUTHORITY", QFile::encodeName(authority));
    Display *opened = XOpenDisplay(display.toLocal8Bit().constData());
    if (!opened) {
        *error = QStringLiteral("cannot connect to ") + display;
        return false;
    }
    connection = new Connection;
    connection->display = opened;
    int damageErrorBase = 0;
    int testEvent = 0;
    int testError = 0;
    int major = 0;
    int minor = 0;
    if (!XDamageQueryExtension(opened, &connection->damageEventBase, &damageErrorBase) ||
        !XTestQueryExtension(opened, &testEvent, &testError, &major, &minor)) {
        *error = display + QStringLiteral(" has no DAMAGE or XTEST extension");
        return false;
    }
    // Every rectangle drawn into any window is drawn on the root window's screen as well.
    connection->damage =
        XDamageCreate(opened, DefaultRootWindow(opened), XDamageReportRawRectangles);
    // Waits until the server has handled the request, so that drawing from here on is reported.
    XSync(opened, False);
    return true;
}

void XServerProbe::discard()
{
    // The round trip brings in the events of all that the server handled before it, so that the
    // loop drops those too.
    XSync(connection->display, False);
    XEvent event;
    while (XPending(connection->display))
        XNextEvent(connection->display, &event);
}

namespace {

// Waits up to ms for the connection to have something to read.
void waitForInput(Display *display, int ms)
{
    // Events that Xlib has already read into its own queue no longer make the socket readable, so
    // select() alone could sleep although one is waiting.
    if (XPending(display))
        return;
    const int fd = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    // 1500 ms become 1 s and 500000 microseconds, which keeps the second field below a million.
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    select(fd + 1, &readable, nullptr, nullptr, &timeout);
}

} // namespace

std::optional<XServerProbe::Clock::time_point>
XServerProbe::waitForDamage(int minArea, const std::function<bool()> &accept, int timeoutMs)
{
    Display *display = connection->display;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        // A short wait, so that accept() is asked again while nothing comes.
        waitForInput(display, 1);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != connection->damageEventBase + XDamageNotify)
                continue;
            // Taken before accept() runs, so that the time it needs is not counted.
            const Clock::time_point arrived = Clock::now();
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            // Each rectangle is judged alone: with minArea 1000, two of 30 by 20 pixels (600 each)
            // are both passed over. accept() is asked only about one that is large enough.
            if (int(damage.area.width) * int(damage.area.height) >= minArea && accept())
                return arrived;
        }
    }
    return std::nullopt;
}

void XServerProbe::waitForQuiet(int quietMs, int timeoutMs)
{
    Display *display = connection->display;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Counting starts at the call, so even a still screen takes quietMs, unless timeoutMs is
    // shorter.
    Clock::time_point last = Clock::now();
    while (Clock::now() < deadline && Clock::now() - last < std::chrono::milliseconds(quietMs)) {
        waitForInput(display, 1);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // Any event restarts the quiet period, however small its rectangle.
            last = Clock::now();
        }
    }
}

bool XServerProbe::focusLargestWindow()
{
    Display *display = connection->display;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    Window largest = 0;
    long largestArea = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Only direct children of the root are compared, and only viewable ones, because the
        // server answers a focus request for any other window with an error. Of equal areas the
        // first listed wins.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable &&
            long(attributes.width) * attributes.height > largestArea) {
            largest = children[i];
            largestArea = long(attributes.width) * attributes.height;
        }
    }
    if (children)
        XFree(children);
    if (!largest)
        return false;
    XSetInputFocus(display, largest, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
}

std::optional<XServerProbe::Clock::time_point> XServerProbe::pressKeys(const QStringList &keys)
{
    Display *display = connection->display;
    std::vector<KeyCode> codes;
    for (const QString &key : keys) {
        const KeySym symbol = XStringToKeysym(key.toLatin1().constData());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        // Every name is resolved before the first press, so an unknown key returns without leaving
        // others held down.
        if (!code)
            return std::nullopt;
        codes.push_back(code);
    }
    const Clock::time_point pressed = Clock::now();
    for (const KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    // Sends the events without waiting for the server's answer, so that the caller can start
    // waiting for damage at once.
    XFlush(display);
    return pressed;
}

std::optional<qint64> residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:	   12345 kB"
        if (!line.startsWith("VmRSS:"))
            continue;
        bool isNumber = false;
        // For the line above, cutting six characters and trimming leaves "12345 kB"; its first
        // word times 1024 gives 12641280 bytes.
        const qint64 kilobytes = line.mid(6).trimmed().split(' ').value(0).toLongLong(&isNumber);
        if (isNumber)
            return kilobytes * 1024;
    }
    return std::nullopt;
}
