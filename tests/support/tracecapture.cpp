#include "tracecapture.h"

#include "trace.h"

#include <QMutexLocker>

TraceCapture::TraceCapture(const QString &filter)
{
    Trace &state = traceState();
    QMutexLocker locker(&state.mutex);
    savedStatus = state.tracestatus;
    savedFilter = state.tracefilter;
    state.tracestatus = QStringLiteral("filterconsole");
    state.tracefilter = filter;
    capturedLines.clear();
    previousHandler = qInstallMessageHandler(&collect);
}

TraceCapture::~TraceCapture()
{
    qInstallMessageHandler(previousHandler);
    Trace &state = traceState();
    QMutexLocker locker(&state.mutex);
    state.tracestatus = savedStatus;
    state.tracefilter = savedFilter;
}

QStringList TraceCapture::lines() const
{
    return capturedLines;
}

void TraceCapture::collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The trace writes its console lines as debug messages.
    if (type == QtDebugMsg)
        capturedLines << message;
}
