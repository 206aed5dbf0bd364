#include "trace/trace.h"

#include "core/files/regularfile.h"
#include "core/files/settingsstore.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QStringTokenizer>
#include <QStringView>
#include <QTextStream>
#include <QTime>

#include <utility>

namespace {

// Built before main, so the settings come from the store that has no organization or application
// name yet; the values kept under the application's own name never reach the trace log.
Trace processTrace;

// The text goes in as data: a percent sign in a file name must not be taken for a format.
void toConsole(const QString &text)
{
    qDebug().noquote().nospace() << QString::fromLatin1(text.toLatin1());
}

// One message per character: its Unicode code in hexadecimal, then the character itself, which
// is passed on whole (as a string: QDebug would escape a lone QChar) so that a character beyond
// Latin-1 is not cut down to its low byte.
void dumpToConsole(const QString &label, const QString &value)
{
    toConsole(label);
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A surrogate pair is one character (an emoji, say): its code point, then the pair.
        // A lone surrogate stays a character of its own.
        const QChar ch = value.at(i);
        if (ch.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(ch, value.at(i + 1));
            qDebug().noquote().nospace()
                << QString::asprintf("%X=", unsigned(code)) + value.mid(i, 2);
            ++i;
            continue;
        }
        qDebug().noquote().nospace() << QString::asprintf("%X=", unsigned(ch.unicode())) + ch;
    }
}

// A day as yyyy-MM-dd: the date of a log line, and the digits of a per-day log file's name.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Whether the normal status, or "labels", sends a line of this label and kind anywhere: the
// same rules as the end of Trace::dispatch, asked before the line is built.
bool hasNormalOutput(const QString &status, const QString &label, const QString &kind)
{
    if (kind == QLatin1String("R") || kind == QLatin1String("!R") || kind == QLatin1String("H") ||
        kind == QLatin1String("FR"))
        return true;
    return status == QLatin1String("labels") && label == QLatin1String("|") &&
           kind == QLatin1String("N");
}

} // namespace

Trace::Trace()
{
    // A store that is a pipe would block QSettings here, before main, for good; one with a
    // serialised value could end the program.
    const QString refusal = SettingsStore::refusal();
    const QString serialised = refusal.isEmpty() ? SettingsStore::serialisedValueFile() : QString();
    if (refusal.isEmpty() && serialised.isEmpty()) {
        const QSettings settings;
        read(settings);
        return;
    }
    apply(Settings());
    // Said once the trace can say it, under the settings it now runs with: the defaults.
    const auto held = lock();
    dispatch(QStringLiteral("settingsStore,Trace"),
             refusal.isEmpty() ? SettingsStore::serialisedValueRefusal(serialised) : refusal,
             QStringLiteral("R"));
}

Trace::Trace(const QString &storeFile)
{
    if (!SettingsStore::holdsSerialisedValue(storeFile)) {
        read(QSettings(storeFile, QSettings::NativeFormat));
        return;
    }
    apply(Settings());
    const auto held = lock();
    dispatch(QStringLiteral("settingsStore,Trace"),
             SettingsStore::serialisedValueRefusal(storeFile), QStringLiteral("R"));
}

Trace::Trace(const QString &tracefile, const QString &tracestatus, const QString &tracemode,
             const QString &tracefilter)
{
    apply({tracefile, tracestatus, tracemode, tracefilter});
}

Trace::Settings Trace::settings() const
{
    const auto held = lock();
    return current;
}

void Trace::setSettings(const Settings &settings)
{
    const auto held = lock();
    apply(settings);
}

void Trace::apply(const Settings &settings)
{
    current = settings;
    // Every traced line asks for the status, and the filter statuses compare every line with
    // each filter entry: both are worked out here, once, rather than for each line.
    statusLowered = current.tracestatus.toLower();
    logPerDay = current.tracemode.toLower() == QLatin1String("append");
    // Split at every comma. Entries are not trimmed and empty ones are kept: an empty entry
    // matches every line. Which entry matches never changes where the line goes, so an entry
    // that stands more than once is kept once. A filter may be long (a hostile store's 100 MB),
    // but it has a handful of different entries however often they repeat: the tokenizer makes
    // no string for a repeat, and looking through those few is several times faster than a
    // hash of every entry, which only a filter of many different entries needs.
    const QString lowered = current.tracefilter.toLower();
    filterEntries.clear();
    QSet<QStringView> seen;
    constexpr qsizetype fewEntries = 16;
    for (const QStringView entry : QStringView(lowered).tokenize(QLatin1Char(','))) {
        const bool known = filterEntries.size() > fewEntries ? seen.contains(entry)
                                                             : filterEntries.contains(entry);
        if (!known) {
            seen.insert(entry);
            filterEntries.append(entry.toString());
        }
    }
}

QString Trace::settingText(const QVariant &value)
{
    // Qt reads an unquoted a,b as a list of two strings, whose toString() is empty.
    const int type = value.typeId();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void Trace::read(const QSettings &store)
{
    const Settings defaults;
    auto stored = [&store](const QString &key, const QString &fallback) {
        return settingText(store.value(key, fallback));
    };
    apply({stored(QStringLiteral("tracefile"), defaults.tracefile),
           stored(QStringLiteral("tracestatus"), defaults.tracestatus),
           stored(QStringLiteral("tracemode"), defaults.tracemode),
           stored(QStringLiteral("tracefilter"), defaults.tracefilter)});
}

QString Trace::logFileName(const QDate &date) const
{
    if (logPerDay) {
        QString digits = dateText(date);
        digits.replace(QLatin1String("-"), QString());
        return current.tracefile + digits + QLatin1String(".log");
    }
    return current.tracefile + QLatin1String(".log");
}

void Trace::writeTraceLog(const QString &text)
{
    writeTraceLog(text, QDate::currentDate());
}

void Trace::writeTraceLog(const QString &text, const QDate &fileDay)
{
    const QString name = logFileName(fileDay);
    const QString date = currentDateText();
    const QString time = currentTimeText();
    // Opened and closed for every line, so a crash loses nothing already traced. A file that
    // cannot be opened loses the line quietly: the trace must never disturb the program. So does
    // anything at that name but a regular file: a pipe would block the program, a device
    // would swallow the log.
    RegularFile log(name, RegularFile::Mode::AppendOrCreate);
    if (!log)
        return;
    QTextStream out(&log.file());
    out << date << ' ' << time << "->" << text << '\n';
    out.flush();
}

void Trace::dispatch(const QString &label, const QString &value, const QString &kind)
{
    const QString &status = statusLowered;
    if (status == QLatin1String("off"))
        return;
    // In the normal status (and "labels") a line whose kind and label have no output, as most
    // "N" lines, is not even built.
    const bool everyLine = status == QLatin1String("logall") ||
                           status == QLatin1String("filterlog") ||
                           status == QLatin1String("filterconsole");
    if (!everyLine && !hasNormalOutput(status, label, kind))
        return;

    const QString line = label + QLatin1String(": ") + value;

    if (status == QLatin1String("logall")) {
        writeTraceLog(line);
        return;
    }

    if (status == QLatin1String("filterlog") || status == QLatin1String("filterconsole")) {
        const QString lowerLine = line.toLower();
        for (const QString &entry : std::as_const(filterEntries)) {
            if (lowerLine.indexOf(entry, 0, Qt::CaseSensitive) == -1)
                continue;
            if (status == QLatin1String("filterconsole"))
                toConsole(line);
            else
                writeTraceLog(line);
            break;
        }
        return;
    }

    if (kind == QLatin1String("R")) {
        toConsole(line);
        writeTraceLog(line);
    }
    if (kind == QLatin1String("!R"))
        toConsole(QLatin1String("====================") + line +
                  QLatin1String("===================="));
    if (kind == QLatin1String("H"))
        dumpToConsole(label, value);
    if (kind == QLatin1String("FR"))
        writeTraceLog(line);
    // Entry into an operation is marked by the label "|"; this status keeps those lines in the
    // log, so "R" and "FR" lines of that label stand there twice.
    if (status == QLatin1String("labels") && label == QLatin1String("|") &&
        (kind == QLatin1String("N") || kind == QLatin1String("FR") || kind == QLatin1String("R")))
        writeTraceLog(line);
}

Trace &traceState()
{
    return processTrace;
}

void dispatchTrace(const QString &label, const QString &value, const QString &kind)
{
    processTrace.dispatch(label, value, kind);
}

QString currentDateText()
{
    return dateText(QDate::currentDate());
}

QString currentTimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

QDateTime currentDateAndTime()
{
    return QDateTime::currentDateTime();
}

// Formatted in the time the value carries; it is not converted to UTC.
QString gmtDateText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("ddd,dd MM yyyy hh:mm:ss")) + QLatin1String(" GMT");
}

void trace(const QString &label, const char *value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QStringLiteral("%1").arg(QString::fromLatin1(value)), kind);
}

void trace(const QString &label, char *value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QString::asprintf("%s", value), kind);
}

void trace(const QString &label, const QString &value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, value, kind);
}

// One hold of the mutex for the whole list keeps its lines together in the log.
void trace(const QString &label, const QStringList &value, const QString &kind)
{
    const auto held = processTrace.lock();
    if (value.isEmpty()) {
        dispatchTrace(label, QString(), kind);
        return;
    }
    for (qsizetype i = 0; i < value.size(); ++i)
        dispatchTrace(label + QString::asprintf("[%d]", int(i)), value.at(i), kind);
}

void trace(const QString &label, int value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QString::asprintf("%d", value), kind);
}

void trace(const QString &label, long value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QString::asprintf("%li", value), kind);
}

void trace(const QString &label, unsigned long value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QString::asprintf("%lu", value), kind);
}

void trace(const QString &label, unsigned int value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QString::asprintf("%u", value), kind);
}

void trace(const QString &label, qlonglong value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QVariant(value).toString(), kind);
}

void trace(const QString &label, float value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QString::asprintf("%f", double(value)), kind);
}

// Six decimals in a field at least five wide: the value is never rounded to a whole number.
void trace(const QString &label, double value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label, QString::asprintf("%5f", value), kind);
}

void trace(const QString &label, const QVariant &value, const QString &kind)
{
    const auto held = processTrace.lock();
    dispatchTrace(label,
                  value.canConvert<QString>() ? value.toString()
                                              : QStringLiteral("Can't show this type!!"),
                  kind);
}
