#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Sends the trace lines that pass the filter, whatever their kind, to the console and catches
// the console's debug output, for as long as it lives. The trace's own settings are put back
// afterwards. One at a time: the caught lines are shared with the message handler.
class TraceCapture
{
public:
    // An empty filter entry occurs in every line.
    explicit TraceCapture(const QString &filter = QString());
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;

    QStringList lines() const;

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static inline QStringList capturedLines;
    QString savedStatus;
    QString savedFilter;
    QtMessageHandler previousHandler = nullptr;
};
