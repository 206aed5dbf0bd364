#pragma once

#include "trace/trace.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <optional>

// Catches what the trace writes while it lives, and puts the trace's own settings back
// afterwards. One at a time: the caught console lines are shared with the message handler,
// which may be called from several threads.
class TraceCapture
{
public:
    enum Target
    {
        // The lines that pass the filter, whatever their kind, go to the console.
        Console,
        // Every line goes to a log file of the capture's own, ordinary lines included.
        Log,
        // The process-wide trace keeps its settings; only the console is caught.
        ConsoleOnly
    };

    // An empty filter entry occurs in every line.
    explicit TraceCapture(Target target = Console, const QString &filter = QString());
    explicit TraceCapture(const QString &filter) : TraceCapture(Console, filter) {}
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;

    // The trace's console lines so far.
    QStringList lines() const;
    // The lines written to the capture's log so far as "label: value", without time stamps.
    QStringList logLines() const;
    // The messages that reached the window's error slot, exactly as given, from the log.
    QStringList errors() const;

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static inline QStringList capturedLines;
    QTemporaryDir logFolder;
    // The trace's settings before, where the capture changed them.
    std::optional<Trace::Settings> saved;
    QtMessageHandler previousHandler = nullptr;
};
