#pragma once

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// The program's trace log. Every part of the program reports what it does through trace();
// the four settings, read once before main, decide whether a line goes to the debug console,
// to the log file, to both or nowhere.
class Trace
{
public:
    // Reads "tracefile", "tracestatus", "tracemode" and "tracefilter" from a default-constructed
    // QSettings. The process-wide object does this during static initialisation, before any
    // organization or application name is set. A store that is not a regular file is not read:
    // the defaults apply, and a line of kind "R" says why.
    Trace();
    // The same from a store in the given file (a regular one), refused as Trace() refuses its
    // own when it holds a serialised value.
    explicit Trace(const QString &storeFile);
    // The same facility with its settings given explicitly, so that tests can exercise every
    // status in one process.
    Trace(const QString &tracefile, const QString &tracestatus, const QString &tracemode,
          const QString &tracefilter);

    // A trace setting's text as the store holds it: a list, as Qt reads an unquoted a,b, is
    // joined again with commas, so that the value means what the file says.
    static QString settingText(const QVariant &value);

    // The log file's name for a line written on the given day.
    QString logFileName(const QDate &date) const;
    // Sends one line to the console and/or the log file; the caller holds mutex.
    void dispatch(const QString &label, const QString &value, const QString &kind);
    // Appends one time-stamped line to the log file; the caller holds mutex.
    void writeLog(const QString &text);
    // The same, to the log file of the given day, so that the per-day files can be shown apart
    // without waiting for midnight; the time stamp still comes from the clock.
    void writeLog(const QString &text, const QDate &fileDay);

    QMutex mutex;
    QString tracefile = QStringLiteral("trace");
    QString tracestatus = QStringLiteral("normal");
    QString tracemode = QStringLiteral("normal");
    QString tracefilter;

private:
    // Each setting from the store, the default where the store holds none.
    void read(const QSettings &store);
    // tracestatus lowercased, worked out again only when tracestatus has changed since.
    const QString &loweredStatus();
    // tracefilter lowercased and split into its entries, likewise worked out once: a filter is
    // compared with every traced line and may be long.
    const QStringList &loweredFilterEntries();

    QString statusSeen;
    QString statusLowered;
    bool statusKnown = false;
    QString filterSeen;
    QStringList filterEntries;
    bool filterKnown = false;
};

// The process-wide trace state, constructed before main.
Trace &traceState();

void dispatchTrace(const QString &label, const QString &value, const QString &kind);
void writeTraceLog(const QString &text);

QString currentDateText();
QString currentTimeText();
QDateTime currentDateAndTime();
QString gmtDateText(const QDateTime &dateTime);

void trace(const QString &label, const char *value, const QString &kind);
void trace(const QString &label, char *value, const QString &kind);
void trace(const QString &label, const QString &value, const QString &kind);
void trace(const QString &label, const QStringList &value, const QString &kind);
void trace(const QString &label, int value, const QString &kind);
void trace(const QString &label, long value, const QString &kind);
void trace(const QString &label, unsigned long value, const QString &kind);
void trace(const QString &label, unsigned int value, const QString &kind);
void trace(const QString &label, qlonglong value, const QString &kind);
void trace(const QString &label, float value, const QString &kind);
void trace(const QString &label, double value, const QString &kind);
void trace(const QString &label, const QVariant &value, const QString &kind);
