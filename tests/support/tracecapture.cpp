/*
 * Swaps in a message handler and, unless only the console is wanted, new trace settings; the
 * destructor undoes both. Console lines collect in a static list under a lock, while log lines are
 * read back from the file.
 */
#include "tests/support/tracecapture.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex capturedLinesLock;

} // namespace

TraceCapture::TraceCapture(Target target, const QString &filter)
{
    if (target != ConsoleOnly) {
        Trace &state = traceState();
        saved = state.settings();
        // Starts from a copy, so that fields not set below keep their values.
        Trace::Settings settings = *saved;
        if (target == Log) {
            settings.tracefile = logFolder.filePath(QStringLiteral("trace"));
            settings.tracestatus = QStringLiteral("logall");
            settings.tracemode = QStringLiteral("normal");
        } else {
            settings.tracestatus = QStringLiteral("filterconsole");
            settings.tracefilter = filter;
        }
        state.setSettings(settings);
    }
    // Cleared before the handler goes in, so lines of an earlier capture never show up in this
    // one.
    QMutexLocker locker(&capturedLinesLock);
    capturedLines.clear();
    previousHandler = qInstallMessageHandler(&collect);
}

TraceCapture::~TraceCapture()
{
    qInstallMessageHandler(previousHandler);
    if (saved)
        traceState().setSettings(*saved);
}

QStringList TraceCapture::lines() const
{
    QMutexLocker locker(&capturedLinesLock);
    return capturedLines;
}

QStringList TraceCapture::logLines() const
{
    QFile file(logFolder.filePath(QStringLiteral("trace.log")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList result;
    const QStringList raw = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : raw) {
        // Only the first "->" ends the time stamp: "...412->a->b" gives "a->b".
        if (!line.isEmpty())
            result << line.mid(line.indexOf(QLatin1String("->")) + 2);
    }
    return result;
}

QStringList TraceCapture::errors() const
{
    const QString prefix = QStringLiteral("error(): ");
    QStringList result;
    for (const QString &line : logLines()) {
        // Just the first prefix is cut, so a message that repeats it stays whole.
        if (line.startsWith(prefix))
            result << line.mid(prefix.size());
    }
    return result;
}

void TraceCapture::collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The trace writes its console lines as debug messages.
    if (type != QtDebugMsg)
        return;
    QMutexLocker locker(&capturedLinesLock);
    capturedLines << message;
}
