/*
 * Brings up an Xvfb server that clients reach with a random cookie, and runs those clients against
 * it as child processes. start() fills in the xprop path, the authority file and the display name
 * in that order, and clientEnvironment() turns the last two into variables, so run() and
 * property() rely on a start() that succeeded. Each client is a fresh process that run() waits
 * for, so these calls block. endProcess() is the shared way to end a child process, used for the
 * server here and for the window manager.
 */
#include "testing/xdriver/virtualdisplay.h"

#include "testing/xdriver/findtool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Covers the wait from the launch of Xvfb to its display number; the launch itself has a limit of
// 20 s in start().
constexpr int serverStartTimeoutMs = 60000;

// Sixteen random bytes as hexadecimal, the form in which xauth takes a key: two digits a byte, so
// 32 characters, with the byte 10 giving 0a.
QString randomCookie()
{
    // Left uninitialised because the loop below writes each of the 16 bytes.
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

VirtualDisplay::VirtualDisplay() = default;

// Gives the server the chance to terminate; the QProcess destructor alone would kill it outright.
VirtualDisplay::~VirtualDisplay()
{
    stop();
}

bool VirtualDisplay::start(const QString &folder, QString *error)
{
    const QString xvfb = findTool(QStringLiteral("Xvfb"), QStringLiteral("xvfb"), error);
    // Looked up only when Xvfb was found, so that error keeps the reason for the first missing
    // tool.
    const QString xauth = xvfb.isEmpty()
                              ? QString()
                              : findTool(QStringLiteral("xauth"), QStringLiteral("xauth"), error);
    if (xvfb.isEmpty() || xauth.isEmpty())
        return false;
    // Only property() uses xprop, but a missing one has to fail the start and not a later query.
    xprop = findTool(QStringLiteral("xprop"), QStringLiteral("x11-utils"), error);
    if (xprop.isEmpty())
        return false;

    // The server reads every cookie of its authority file whatever display it is filed under,
    // but its number is known only once it runs: the cookie goes in under a placeholder first
    // and under the real display name, for the clients, afterwards.
    authority = QDir(folder).filePath(QStringLiteral("xauthority"));
    const QString cookie = randomCookie();
    // Must come after authority is set, or XAUTHORITY would be missing from it. On a first start
    // display is still empty, so there is no DISPLAY either; the xauth calls name the display as
    // an argument instead.
    const QProcessEnvironment environment = clientEnvironment(folder);
    QProcess xauthAdd;
    xauthAdd.setProcessEnvironment(environment);
    // The single dot is xauth's short form for the MIT-MAGIC-COOKIE-1 protocol.
    xauthAdd.start(xauth,
                   {QStringLiteral("-q"), QStringLiteral("-f"), authority, QStringLiteral("add"),
                    QStringLiteral(":0"), QStringLiteral("."), cookie});
    if (!xauthAdd.waitForFinished(20000) || xauthAdd.exitCode() != 0) {
        *error = QStringLiteral("xauth could not write %1: %2")
                     .arg(authority, QString::fromLocal8Bit(xauthAdd.readAllStandardError()));
        return false;
    }

    // -displayfd 1: the server picks a free display itself and prints its number on standard
    // output once it accepts clients.
    server.setProcessEnvironment(environment);
    // Clients come and go with each run(); -noreset keeps the server from resetting itself when
    // the last one disconnects.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"),
                        authority, QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!server.waitForStarted(20000)) {
        *error = QStringLiteral("Xvfb did not start: ") + server.errorString();
        return false;
    }
    QByteArray announced;
    const QDeadlineTimer deadline(serverStartTimeoutMs);
    // Ends on a complete line, at the deadline or when the server dies. Each wait lasts at most
    // 200 ms so that the last two are noticed, and the output is gathered because the number may
    // arrive in pieces.
    while (!announced.contains('\n') && !deadline.hasExpired() &&
           server.state() == QProcess::Running) {
        server.waitForReadyRead(200);
        announced += server.readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = announced.trimmed().toInt(&isNumber);
    // The line end is required as well as a number: after a timeout, a lone 1 could be the
    // beginning of 12.
    if (!announced.contains('\n') || !isNumber) {
        *error = QStringLiteral("Xvfb announced no display within %1 s: %2")
                     .arg(serverStartTimeoutMs / 1000)
                     .arg(QString::fromLocal8Bit(server.readAllStandardError()));
        stop();
        return false;
    }
    display = QStringLiteral(":%1").arg(number);

    // Must file the same cookie that the server was started with, or clients would present one it
    // does not know.
    xauthAdd.start(xauth, {QStringLiteral("-q"), QStringLiteral("-f"), authority,
                           QStringLiteral("add"), display, QStringLiteral("."), cookie});
    if (!xauthAdd.waitForFinished(20000) || xauthAdd.exitCode() != 0) {
        *error = QStringLiteral("xauth could not file the cookie for %1").arg(display);
        stop();
        return false;
    }
    return true;
}

void VirtualDisplay::stop()
{
    endProcess(server, Ending::TerminateFirst);
}

QString VirtualDisplay::name() const
{
    return display;
}

// Built from an empty environment, so the user's own DISPLAY, locale and session variables do not
// reach the server or its clients. Only PATH is copied, with a fallback when it is unset.
QProcessEnvironment VirtualDisplay::clientEnvironment(const QString &home) const
{
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"),
                       own.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!authority.isEmpty())
        environment.insert(QStringLiteral("XAUTHORITY"), authority);
    return environment;
}

// A non-zero exit code is returned as it is, with error set and output still filled. After -1
// output is untouched, and after success error is. output may be null, error may not.
int VirtualDisplay::run(const QString &program, const QStringList &arguments, QByteArray *output,
                        QString *error, int timeoutMs) const
{
    // The authority file lies directly in the folder given to start(), so its path leads back to
    // that folder, which serves as the client's home.
    const QString home = QFileInfo(authority).absolutePath();
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(home));
    client.start(program, arguments);
    if (!client.waitForStarted(timeoutMs)) {
        *error = QStringLiteral("%1 did not start: %2").arg(program, client.errorString());
        return -1;
    }
    if (!client.waitForFinished(timeoutMs)) {
        client.kill();
        // Waits for the killed client to be gone before its QProcess is destroyed.
        client.waitForFinished(5000);
        *error = QStringLiteral("%1 %2 was still running after %3 ms")
                     .arg(program, arguments.join(QLatin1Char(' ')))
                     .arg(timeoutMs);
        return -1;
    }
    if (client.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("%1 %2 crashed").arg(program, arguments.join(QLatin1Char(' ')));
        return -1;
    }
    if (output)
        *output = client.readAllStandardOutput();
    const QByteArray errors = client.readAllStandardError();
    if (client.exitCode() != 0)
        *error = QStringLiteral("%1 %2 exited with %3: %4")
                     .arg(program, arguments.join(QLatin1Char(' ')))
                     .arg(client.exitCode())
                     .arg(QString::fromLocal8Bit(errors).trimmed());
    return client.exitCode();
}

QByteArray VirtualDisplay::property(const QString &window, const QString &name) const
{
    const QStringList target = window.isEmpty() ? QStringList{QStringLiteral("-root")}
                                                : QStringList{QStringLiteral("-id"), window};
    QByteArray output;
    QString error;
    if (run(xprop, target + QStringList{name}, &output, &error) != 0)
        return {};
    return output.trimmed();
}

// With TerminateFirst this can block for about 20 s: up to ten for the polite request and up to
// ten more after the kill.
void endProcess(QProcess &process, Ending how)
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (how == Ending::TerminateFirst) {
        process.terminate();
        if (process.waitForFinished(10000))
            return;
    }
    process.kill();
    process.waitForFinished(10000);
}
