#pragma once

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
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
    // The four settings, named after their keys in the store, with their defaults.
    struct Settings
    {
        QString tracefile = QStringLiteral("trace");
        QString tracestatus = QStringLiteral("normal");
        QString tracemode = QStringLiteral("normal");
        QString tracefilter;
    };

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

    // The settings in force, and a change of them while the program runs (tests and benchmarks
    // redirect the trace so); each takes the mutex itself.
    Settings settings() const;
    void setSettings(const Settings &settings);

    // Holds the mutex while the locker lives: every trace operation holds it around its lines,
    // so that two lines never interleave. What follows runs while it is held, unless no other
    // thread can reach this object (a test's own).
    [[nodiscard]] QMutexLocker<QMutex> lock() const { return QMutexLocker<QMutex>(&mutex); }

    // The log file's name for a line written on the given day.
    QString logFileName(const QDate &date) const;
    // Sends one line to the console and/or the log file.
    void dispatch(const QString &label, const QString &value, const QString &kind);
    // Appends one line to the log file, stamped with currentDateText() and currentTimeText().
    void writeTraceLog(const QString &text);
    // The same, to the log file of the given day, so that the per-day files can be shown apart
    // without waiting for midnight; the time stamp still comes from the clock.
    void writeTraceLog(const QString &text, const QDate &fileDay);

private:
    // Each setting from the store, the default where the store holds none.
    void read(const QSettings &store);
    // Works out from the settings what every line asks for: the lowercased status and filter
    // entries, and whether the log is one file a day. Only here may the settings change.
    void apply(const Settings &settings);

    mutable QMutex mutex;
    Settings current;
    QString statusLowered;
    // The lowercased filter split at every comma, each entry once (see apply).
    QStringList filterEntries;
    bool logPerDay = false;
};

// The process-wide trace state, constructed before main.
Trace &traceState();

// Sends one line through the process-wide trace; the caller holds its mutex.
void dispatchTrace(const QString &label, const QString &value, const QString &kind);

// Today's date as yyyy-MM-dd, and the time now as hh:mm:ss.zzz: the stamp of every log line, and
// the date of the log file of the day.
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
