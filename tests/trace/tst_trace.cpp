/*
 * Checks where trace lines go, how values become text, how the log file is named and written, and
 * how settings are read. Tests of routing and files build their own Trace on a temporary folder,
 * call dispatch() or writeTraceLog(), then compare the captured console lines and the text read
 * back by logLines(). Tests of value formatting go through the free trace() functions and so share
 * the process-wide trace, whose default settings initTestCase() confirms first. The last test
 * starts a separate probe program twice, because settings read before main cannot be varied inside
 * one process.
 */
#include "tests/support/testhome.h"
#include "tests/support/tracecapture.h"
#include "trace/trace.h"

#include "tests/support/notregularentry.h"
#include "tests/support/temporaryfolder.h"
#include "tests/support/testfiles.h"
#include "tests/support/watchedtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>

using TraceCall = std::function<void()>;
// Lets Qt Test keep a std::function in a data column, as formatting_data() does. The macro
// specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TraceCall)

namespace {

// Expected directly before and after a "!R" line, with no space between it and the text.
const QString banner = QStringLiteral("====================");
// "yyyy-MM-dd hh:mm:ss.zzz->" in front of every log line.
const QRegularExpression
    stampPattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}->"));
// 10 characters of date, a space, 12 of time and 2 for the arrow: 10 + 1 + 12 + 2 = 25. It has to
// change together with stampPattern, since logLines() cuts by this count after matching by the
// pattern.
constexpr int stampLength = 25;

// The trace lines of a log file, each checked for its time stamp and stripped of it.
QStringList logLines(const QString &path)
{
    // A file that cannot be opened gives an empty list, just as an empty file does. The dispatch
    // cases that expect no log line rely on this, because no log file need exist then.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting after the final line feed leaves an empty last piece, which is dropped. Splitting
    // an empty text still gives one empty piece, so last() has an element to look at.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        // The helper cannot fail the test itself, so it returns the offending line as its whole
        // result; the caller's comparison then fails and prints it.
        if (!stampPattern.match(line).hasMatch())
            return {QStringLiteral("line without time stamp: ") + line};
        line.remove(0, stampLength);
    }
    return lines;
}

// Used to fill a settings store before the probe program starts. A failed QCOMPARE in here marks
// the test as failed but returns from this helper alone, not from the calling test.
void writeSettings(const QString &path, const QVariantMap &values)
{
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    // Forces the values to disk now, so that status() reports on the actual write and not merely
    // on values held in memory.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

// One case of the dispatch table.
void row(const char *name, const QString &status, const QString &filter, const QString &label,
         const QString &value, const QString &kind, const QStringList &console,
         const QStringList &log)
{
    // The order here must be that of the addColumn() calls in dispatch_data(), because Qt Test
    // matches values to columns by position.
    QTest::newRow(name) << status << filter << label << value << kind << console << log;
}

} // namespace

// Under the watchdog: writing the log the ordinary way to a pipe without reader waits for good,
// and the watchdog then ends the run, naming the case.
class TraceTest : public WatchedTest
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and runs none of them if it fails, so a wrong
    // default shows up here and not as many confusing formatting failures.
    void initTestCase();

    // Qt Test calls the slot with the "_data" ending first and then the slot of the same name once
    // for each row it added. The two are tied by name alone, so they must be renamed together.
    void dispatch_data();
    void dispatch();
    void settingsChangedAfterConstruction();

    void formatting_data();
    void formatting();
    void listLinesStayTogether();

    void logFileName_data();
    void logFileName();
    void perDayFilesRemain();
    void lineLayout();
    void linesAreAppended();
    void lineFeedsInTextKept();
    void missingFolderLosesLinesQuietly();
    void logOnlyToRegularFiles_data();
    void logOnlyToRegularFiles();

    void gmtDateText_data();
    void gmtDateText();
    void clockTexts();

    void settingText_data();
    void settingText();
    void settingsReadBeforeMain_data();
    void settingsReadBeforeMain();
};

// The test's own settings store is empty, so the process-wide trace runs on the defaults; the
// formatting tests rely on the normal status.
void TraceTest::initTestCase()
{
    // Asks the same process-wide object that the free trace() functions write through, as opposed
    // to the local Trace objects of the other tests.
    const Trace::Settings settings = traceState().settings();
    QCOMPARE(settings.tracefile, QStringLiteral("trace"));
    QCOMPARE(settings.tracestatus, QStringLiteral("normal"));
    QCOMPARE(settings.tracemode, QStringLiteral("normal"));
    QCOMPARE(settings.tracefilter, QString());
}

void TraceTest::dispatch_data()
{
    // The column names are looked up again as text by QFETCH in dispatch(), so a name changed here
    // must be changed there too.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("console");
    QTest::addColumn<QStringList>("log");

    const QStringList none;
    // A line is the label, a colon, a space and the value. This form is shared by the console and
    // the log wherever no banner or character dump applies.
    const QStringList xy{QStringLiteral("x: y")};
    const QStringList bar{QStringLiteral("|: op")};
    // U+0416 lies outside Latin-1 and U+00E9 inside it, so the two show both sides of the limit
    // for the console text.
    const QString zhe(QChar(0x0416));
    const QString eAcute(QChar(0xE9));

    // Off in any letter case silences everything.
    row("off R", "off", "", "x", "y", "R", none, none);
    // Kind "H" would give several console lines in the normal status, so this row shows that the
    // status is decided before the kind.
    row("OFF H", "OFF", "", "x", "Ab", "H", none, none);
    row("Off FR", "Off", "", "x", "y", "FR", none, none);
    row("off !R", "off", "", "x", "y", "!R", none, none);

    // The normal status goes by the kind alone.
    row("normal N", "normal", "", "x", "y", "N", none, none);
    // The next rows set the kinds apart: "R" reaches console and log, "FR" the log alone, "!R" the
    // console alone and between banners.
    row("normal R", "normal", "", "x", "y", "R", xy, xy);
    row("normal FR", "normal", "", "x", "y", "FR", none, xy);
    row("normal !R", "normal", "", "x", "y", "!R", QStringList{banner + "x: y" + banner}, none);
    // Kind "H" gives the label on a line of its own, then one line per character with its code in
    // upper-case hexadecimal: "A" is 0x41 and "b" is 0x62.
    row("normal H", "normal", "", "x", "Ab", "H", QStringList{"x", "41=A", "62=b"}, none);
    // With no characters to list, the label line still appears.
    row("normal H empty value", "normal", "", "x", "", "H", QStringList{"x"}, none);
    row("normal H Latin-1", "normal", "", "x", eAcute, "H", QStringList{"x", "E9=" + eAcute}, none);
    row("normal H beyond Latin-1", "normal", "", "x", zhe, "H", QStringList{"x", "416=" + zhe},
        none);
    // A character beyond the Basic Multilingual Plane is one character, not two halves.
    const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80");
    // These four bytes are UTF-8 for U+1D538. A QString holds it as two 16-bit units, so a dump
    // that went unit by unit would print two lines in place of "1D538=".
    const QString doubleStruckA = QString::fromUtf8("\xF0\x9D\x94\xB8");
    row("normal H beyond the BMP", "normal", "", "x", "a" + grinning + doubleStruckA, "H",
        QStringList{"x", "61=a", "1F600=" + grinning, "1D538=" + doubleStruckA}, none);
    // Halves that do not form a pair stay characters of their own.
    const QString high(QChar(0xD83D));
    // 0xD83D followed by 0xDE00 would be the pair for U+1F600. The rows below break that pair in
    // three ways.
    const QString low(QChar(0xDE00));
    // The unit after the high half is an ordinary "b", which must keep its own line and not be
    // swallowed as a second half.
    row("normal H lone high surrogate", "normal", "", "x", high + "b", "H",
        QStringList{"x", "D83D=" + high, "62=b"}, none);
    // Both halves are present, but a pair needs the high one first, so two lines are due.
    row("normal H halves in the wrong order", "normal", "", "x", low + high, "H",
        QStringList{"x", "DE00=" + low, "D83D=" + high}, none);
    // Nothing follows the high half here, so looking for its partner must not run past the end of
    // the value.
    row("normal H high surrogate at the end", "normal", "", "x", "b" + high, "H",
        QStringList{"x", "62=b", "D83D=" + high}, none);
    // The kind is compared with its letter case, unlike the status: "r" is not "R" and stays
    // silent.
    row("normal lower-case r", "normal", "", "x", "y", "r", none, none);
    row("normal other kind", "normal", "", "x", "y", "X", none, none);
    // The label "|" has no special effect in the normal status; compare the "labels" rows further
    // down.
    row("normal bar N", "normal", "", "|", "op", "N", none, none);
    row("normal bar R", "normal", "", "|", "op", "R", bar, bar);
    // An empty or unrecognized status behaves as the normal one, so a misspelt setting does not
    // silence the trace.
    row("empty status R", "", "", "x", "y", "R", xy, xy);
    row("unknown status R", "verbose", "", "x", "y", "R", xy, xy);
    // The console gets the Latin-1 form of the line, the file the line itself.
    row("normal R beyond Latin-1", "normal", "", "x", zhe, "R", QStringList{"x: ?"},
        QStringList{"x: " + zhe});

    // Everything to the log file, nothing to the console, whatever the kind.
    row("logall N", "logall", "", "x", "y", "N", none, xy);
    row("logall R", "logall", "", "x", "y", "R", none, xy);
    // No banner in the file, although the kind is "!R".
    row("logall !R", "logall", "", "x", "y", "!R", none, xy);
    // The character dump is not used here either: the value is written as one plain line.
    row("logall H", "logall", "", "x", "Ab", "H", none, QStringList{"x: Ab"});
    row("LogAll N", "LogAll", "", "x", "y", "N", none, xy);

    // The filter statuses match entries anywhere in the lowercased line and ignore the kind.
    row("filterlog empty filter N", "filterlog", "", "x", "y", "N", none, xy);
    // Kind "R" brings no console copy in this status, and an empty filter lets every line through.
    row("filterlog empty filter R", "filterlog", "", "x", "y", "R", none, xy);
    // The filter is lowercased as well as the line: "TTF" becomes "ttf", which is found in
    // "selectedfont: arial.ttf".
    row("filterlog match in value", "filterlog", "TTF", "selectedFont", "arial.ttf", "N", none,
        QStringList{"selectedFont: arial.ttf"});
    row("filterlog no match", "filterlog", "font", "size", "12", "R", none, none);
    // Both entries occur in "selectedfont: error.ttf", yet the line must come out once, not once
    // per matching entry.
    row("filterconsole two entries match once", "filterconsole", "Font,error", "selectedFont",
        "error.ttf", "N", QStringList{"selectedFont: error.ttf"}, none);
    row("filterconsole no match", "filterconsole", "Font,error", "size", "12", "R", none, none);
    // The filter splits into "size" and " error" with its space. The line "error-0,fill: bad"
    // holds no "size", and its "error" has no space before it, so neither entry matches.
    row("filterconsole leading space not trimmed", "filterconsole", "size, error", "error-0,fill",
        "bad", "N", none, none);
    // The same filter matches here, because the space after the colon in "x: error" supplies the
    // one in " error".
    row("filterconsole leading space matches the separator", "filterconsole", "size, error", "x",
        "error", "N", QStringList{"x: error"}, none);
    // The search covers the joined line, not label and value apart: "font: a" is found in
    // "selectedfont: arial.ttf".
    row("filterconsole entry across the separator", "filterconsole", "font: a", "selectedFont",
        "Arial.ttf", "N", QStringList{"selectedFont: Arial.ttf"}, none);
    // "zzz," splits into "zzz" and an empty entry, and an empty entry is contained in any line.
    // Dropping empty entries would turn this filter into one that blocks the line.
    row("filterconsole trailing comma lets all through", "filterconsole", "zzz,", "x", "y", "N", xy,
        none);
    row("filterconsole doubled comma lets all through", "filterconsole", "a,,b", "x", "y", "N", xy,
        none);
    // Lowercasing makes all three entries equal; the line must still appear a single time.
    row("filterconsole entry given twice matches once", "filterconsole", "X,x,X", "x", "y", "N", xy,
        none);
    row("filterconsole entries given twice, none matches", "filterconsole", "q,r,q,r", "x", "y",
        "N", none, none);
    row("filterconsole H is one line", "filterconsole", "", "x", "Ab", "H", QStringList{"x: Ab"},
        none);

    // "labels" adds the entry lines (label "|") to the log.
    row("labels bar R", "labels", "", "|", "op", "R", bar, bar + bar);
    // The log gets the line twice: once for the kind "FR" and once more as an entry line. The
    // console gets nothing.
    row("labels bar FR", "labels", "", "|", "op", "FR", none, bar + bar);
    // The kind alone would write nothing, so the single log line comes from the label.
    row("labels bar N", "labels", "", "|", "op", "N", none, bar);
    row("LABELS bar N", "LABELS", "", "|", "op", "N", none, bar);
    // The extra log line is not given to every kind: "!R", "H" and an unknown kind with the label
    // "|" add nothing to the log.
    row("labels bar !R", "labels", "", "|", "op", "!R", QStringList{banner + "|: op" + banner},
        none);
    row("labels bar H", "labels", "", "|", "op", "H", QStringList{"|", "6F=o", "70=p"}, none);
    row("labels bar other kind", "labels", "", "|", "op", "X", none, none);
    row("labels other label N", "labels", "", "x", "y", "N", none, none);
    row("labels other label R", "labels", "", "x", "y", "R", xy, xy);
    // The label has to be exactly "|"; a leading space makes it an ordinary label.
    row("labels spaced bar N", "labels", "", " |", "op", "N", none, none);

    // A percent sign is data, never a format.
    const QStringList percent{QStringLiteral("file%s: 100%d %n.ttf")};
    // If the text were used as a printf-style format, "%s", "%d" and "%n" would read arguments
    // that were never passed. The line has to come out unchanged.
    row("percent R", "normal", "", "file%s", "100%d %n.ttf", "R", percent, percent);
    row("percent !R", "normal", "", "file%s", "100%d %n.ttf", "!R",
        QStringList{banner + percent.first() + banner}, none);
    row("percent H", "normal", "", "%s", "%", "H", QStringList{"%s", "25=%"}, none);
    row("percent filterconsole", "filterconsole", "%", "file%s", "100%d %n.ttf", "N", percent,
        none);
}

void TraceTest::dispatch()
{
    QFETCH(QString, status);
    QFETCH(QString, filter);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, kind);
    QFETCH(QStringList, console);
    QFETCH(QStringList, log);

    QUIBRON_TEMPORARY_FOLDER(dir);
    // The name is given without an ending. The normal mode adds ".log", which is why the result is
    // read from "log.log" below.
    Trace state(dir.filePath(QStringLiteral("log")), status, QStringLiteral("normal"), filter);
    QStringList messages;
    {
        const TraceCapture capture(TraceCapture::ConsoleOnly);
        // dispatch() is called with the lock held. The result of lock() has to be kept in a named
        // variable, since a temporary would be destroyed at the end of the statement and not at
        // the end of the block.
        const auto held = state.lock();
        state.dispatch(label, value, kind);
        // Copied out while the capture still exists; the comparisons follow once both capture and
        // lock have ended.
        messages = capture.lines();
    }
    QCOMPARE(messages, console);
    QCOMPARE(logLines(dir.filePath(QStringLiteral("log.log"))), log);
}

// Tests and tools change the settings of the process-wide trace while it runs: the status and
// the filter worked out from them must follow every change.
void TraceTest::settingsChangedAfterConstruction()
{
    QUIBRON_TEMPORARY_FOLDER(dir);
    Trace state(dir.filePath(QStringLiteral("log")), QStringLiteral("filterconsole"),
                QStringLiteral("normal"), QStringLiteral("alpha"));
    // Each call makes a new capture, so the returned lines belong to that one dispatch and earlier
    // ones cannot blur the result.
    auto console = [&state](const char *value) {
        const TraceCapture capture(TraceCapture::ConsoleOnly);
        const auto held = state.lock();
        state.dispatch(QStringLiteral("x"), QString::fromLatin1(value), QStringLiteral("N"));
        return capture.lines();
    };

    // A separate copy: changes to it have no effect on the trace until setSettings() is called.
    Trace::Settings settings = state.settings();
    QCOMPARE(console("beta"), QStringList());
    // Upper case on purpose: "BETA" matches "x: beta" only if the filter is lowercased again after
    // the change.
    settings.tracefilter = QStringLiteral("BETA");
    state.setSettings(settings);
    QCOMPARE(console("beta"), QStringList{"x: beta"});
    QCOMPARE(console("alpha"), QStringList());
    // The filter is now "BETA,Alp". The entry "alp" is found in "x: alpha", so the list must have
    // been split anew as well.
    settings.tracefilter += QStringLiteral(",Alp");
    state.setSettings(settings);
    QCOMPARE(console("alpha"), QStringList{"x: alpha"});
    settings.tracestatus = QStringLiteral("OFF");
    state.setSettings(settings);
    QCOMPARE(console("beta"), QStringList());
    settings.tracestatus = QStringLiteral("FilterConsole");
    // Clearing the filter must also drop the entries worked out before. If "beta" and "alp" were
    // still in force, "x: gamma" would not pass.
    settings.tracefilter.clear();
    state.setSettings(settings);
    QCOMPARE(console("gamma"), QStringList{"x: gamma"});
}

// The process-wide trace is in the normal status, so kind "R" shows each line on the console.
void TraceTest::formatting_data()
{
    // Each row stores a complete call, because the trace() overload is chosen at compile time from
    // the argument's type. Passing the values through a common column type would lose that choice.
    QTest::addColumn<TraceCall>("call");
    QTest::addColumn<QStringList>("console");

    QTest::newRow("int") << TraceCall([] { trace("x", -5, "R"); }) << QStringList{"x: -5"};
    // The expected text is computed, since long has 32 bits on some platforms and 64 on others.
    QTest::newRow("long") << TraceCall([] { trace("x", std::numeric_limits<long>::min(), "R"); })
                          << QStringList{"x: " + QString::number(std::numeric_limits<long>::min())};
    QTest::newRow("unsigned long max")
        << TraceCall([] { trace("x", std::numeric_limits<unsigned long>::max(), "R"); })
        << QStringList{"x: " + QString::number(std::numeric_limits<unsigned long>::max())};
    QTest::newRow("unsigned int max")
        << TraceCall([] { trace("x", std::numeric_limits<unsigned int>::max(), "R"); })
        << QStringList{"x: 4294967295"};
    // 1 shifted left by 40 is 1099511627776, which a 32-bit conversion on the way would cut to 0.
    QTest::newRow("qlonglong beyond 32 bits")
        << TraceCall([] { trace("x", qlonglong(1) << 40, "R"); })
        << QStringList{"x: 1099511627776"};
    QTest::newRow("qlonglong negative") << TraceCall([] { trace("x", -(qlonglong(1) << 40), "R"); })
                                        << QStringList{"x: -1099511627776"};
    // Floating-point values are written with six decimals, so 0.5 gives "0.500000".
    QTest::newRow("float") << TraceCall([] { trace("x", 0.5f, "R"); })
                           << QStringList{"x: 0.500000"};
    QTest::newRow("double 2.5") << TraceCall([] { trace("x", 2.5, "R"); })
                                << QStringList{"x: 2.500000"};
    QTest::newRow("double not rounded")
        << TraceCall([] { trace("x", 3.14159, "R"); }) << QStringList{"x: 3.141590"};
    QTest::newRow("double zero") << TraceCall([] { trace("x", 0.0, "R"); })
                                 << QStringList{"x: 0.000000"};
    // A large value stays in plain decimal notation, without an exponent or grouping of digits.
    QTest::newRow("double negative large")
        << TraceCall([] { trace("x", -1234567.25, "R"); }) << QStringList{"x: -1234567.250000"};
    QTest::newRow("const char*") << TraceCall([] { trace("x", "installFont()", "R"); })
                                 << QStringList{"x: installFont()"};
    // "%1" and "%2" are markers of QString::arg(). They must survive, so the text may not be used
    // as a pattern for it.
    QTest::newRow("const char* with markers")
        << TraceCall([] { trace("x", "%1 of %2, 100%", "R"); }) << QStringList{"x: %1 of %2, 100%"};
    // The single byte 0xE9 is read as Latin-1 and gives U+00E9. On its own it would not be valid
    // UTF-8.
    QTest::newRow("const char* Latin-1") << TraceCall([] { trace("x", "caf\xe9", "R"); })
                                         << QStringList{"x: caf" + QString(QChar(0xE9))};
    // A writable array converts to char*, not directly to a QString literal type, so this row
    // covers a caller with a text buffer of its own.
    QTest::newRow("char*") << TraceCall([] {
        char text[] = "ab%s";
        trace("x", text, "R");
    }) << QStringList{"x: ab%s"};
    QTest::newRow("QString") << TraceCall([] { trace("x", QStringLiteral("a%1b"), "R"); })
                             << QStringList{"x: a%1b"};
    // A variant that holds nothing gives a fixed message in place of an empty value.
    QTest::newRow("QVariant invalid") << TraceCall([] { trace("x", QVariant(), "R"); })
                                      << QStringList{"x: Can't show this type!!"};
    QTest::newRow("QVariant int") << TraceCall([] { trace("x", QVariant(7), "R"); })
                                  << QStringList{"x: 7"};
    // A variant is turned into text by its own conversion: 2.5 stays "2.5", while a plain double
    // gives "2.500000".
    QTest::newRow("QVariant double")
        << TraceCall([] { trace("x", QVariant(2.5), "R"); }) << QStringList{"x: 2.5"};
    // The variant is valid, but a QSize has no conversion to text, so it gives the same message as
    // an invalid one.
    QTest::newRow("QVariant without text")
        << TraceCall([] { trace("x", QVariant(QSize(1, 2)), "R"); })
        << QStringList{"x: Can't show this type!!"};
    // A list gives one line per element, with the index, counted from 0, added to the label.
    QTest::newRow("list") << TraceCall([] {
        trace("list", QStringList{"a", "b"}, "R");
    }) << QStringList{"list[0]: a", "list[1]: b"};
    // An empty list still leaves one line, without an index, so the reader of a trace can see that
    // it was traced.
    QTest::newRow("empty list") << TraceCall([] { trace("env", QStringList(), "R"); })
                                << QStringList{"env: "};
    // The kind applies to the element's line as a whole: the banners enclose label, index and
    // value.
    QTest::newRow("list keeps the kind") << TraceCall([] { trace("list", QStringList{"a"}, "!R"); })
                                         << QStringList{banner + "list[0]: a" + banner};
    QTest::newRow("kind N stays silent") << TraceCall([] { trace("x", 1, "N"); }) << QStringList();
}

void TraceTest::formatting()
{
    QFETCH(TraceCall, call);
    QFETCH(QStringList, console);

    // The capture has to start before the stored call runs. No lock is taken here, unlike in the
    // tests that call dispatch() directly.
    const TraceCapture capture(TraceCapture::ConsoleOnly);
    call();
    QCOMPARE(capture.lines(), console);
}

// Other threads trace while a list is traced; the list's lines must still stand together.
void TraceTest::listLinesStayTogether()
{
    constexpr int elements = 100;
    constexpr int lists = 20;
    QStringList list;
    for (int i = 0; i < elements; ++i)
        list << QString::number(i);

    QStringList messages;
    {
        const TraceCapture capture(TraceCapture::ConsoleOnly);
        // Declared before the threads and outliving them within this block, because both thread
        // functions refer to it.
        std::atomic<bool> stop{false};
        std::unique_ptr<QThread> threads[2];
        for (auto &thread : threads) {
            thread.reset(QThread::create([&stop] {
                while (!stop)
                    trace("noise", QStringLiteral("n"), "!R");
            }));
            thread->start();
        }
        // Waits until a noise line has arrived. Otherwise all lists might be traced before either
        // thread runs, and the test would pass without any competition.
        while (capture.lines().isEmpty())
            QThread::yieldCurrentThread();
        for (int i = 0; i < lists; ++i)
            trace("list", list, "!R");
        // Must come before wait(): the thread functions loop until they see it, so waiting first
        // would not end.
        stop = true;
        for (auto &thread : threads)
            thread->wait();
        // Read after both threads have ended, so the list no longer grows.
        messages = capture.lines();
    }

    int found = 0;
    // Looks for the first line of each list and steps over the noise. From there the next 100
    // lines must be elements 0 to 99 with nothing in between.
    for (qsizetype at = 0; at < messages.size(); ++at) {
        if (messages.at(at) != banner + "list[0]: 0" + banner)
            continue;
        ++found;
        // Checked before the inner loop, since at() past the end of the list is not allowed.
        QVERIFY(at + elements <= messages.size());
        for (int i = 0; i < elements; ++i)
            QCOMPARE(messages.at(at + i), banner + QStringLiteral("list[%1]: %1").arg(i) + banner);
    }
    // Counts the starts found. Without this, a run in which no list line arrived would pass, as
    // the loop would have had nothing to compare.
    QCOMPARE(found, lists);
}

void TraceTest::logFileName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("normal") << QStringLiteral("trace") << QStringLiteral("normal")
                            << QStringLiteral("trace.log");
    // In the append mode the date stands between the name and ".log" as yyyyMMdd: 17 May 2006
    // gives "20060517".
    QTest::newRow("append") << QStringLiteral("trace") << QStringLiteral("append")
                            << QStringLiteral("trace20060517.log");
    QTest::newRow("APPEND") << QStringLiteral("trace") << QStringLiteral("APPEND")
                            << QStringLiteral("trace20060517.log");
    QTest::newRow("Append") << QStringLiteral("trace") << QStringLiteral("Append")
                            << QStringLiteral("trace20060517.log");
    // The mode must match as a whole apart from letter case. "appendx" and " append" both fall
    // back to the undated name.
    QTest::newRow("appendx") << QStringLiteral("trace") << QStringLiteral("appendx")
                             << QStringLiteral("trace.log");
    QTest::newRow("leading space")
        << QStringLiteral("trace") << QStringLiteral(" append") << QStringLiteral("trace.log");
    QTest::newRow("empty mode") << QStringLiteral("trace") << QStringLiteral("")
                                << QStringLiteral("trace.log");
    // An empty name is not replaced by a default: only the ending, or the date and the ending,
    // remains.
    QTest::newRow("empty file") << QStringLiteral("") << QStringLiteral("normal")
                                << QStringLiteral(".log");
    QTest::newRow("empty file append")
        << QStringLiteral("") << QStringLiteral("append") << QStringLiteral("20060517.log");
    QTest::newRow("dashes kept") << QStringLiteral("my-trace") << QStringLiteral("normal")
                                 << QStringLiteral("my-trace.log");
    QTest::newRow("dashes kept append") << QStringLiteral("my-trace") << QStringLiteral("append")
                                        << QStringLiteral("my-trace20060517.log");
    // The date goes to the end of the whole path; dashes in folder or file name do not mark a
    // place for it.
    QTest::newRow("folder with dashes")
        << QStringLiteral("/var/log-x/q-t") << QStringLiteral("append")
        << QStringLiteral("/var/log-x/q-t20060517.log");
}

void TraceTest::logFileName()
{
    QFETCH(QString, file);
    QFETCH(QString, mode);
    QFETCH(QString, expected);

    const Trace state(file, QStringLiteral("normal"), mode, QString());
    // Passing the date in keeps the expected names fixed, whatever day the test runs on.
    QCOMPARE(state.logFileName(QDate(2006, 5, 17)), expected);
}

void TraceTest::perDayFilesRemain()
{
    QUIBRON_TEMPORARY_FOLDER(dir);
    Trace state(dir.filePath(QStringLiteral("trace")), QStringLiteral("normal"),
                QStringLiteral("append"), QString());
    // One Trace object writes for two days. The file name has to be worked out for each line from
    // its date; a name kept from the first write would put both lines into one file.
    state.writeTraceLog(QStringLiteral("x: first"), QDate(2006, 5, 17));
    state.writeTraceLog(QStringLiteral("x: second"), QDate(2006, 5, 18));

    QCOMPARE(logLines(dir.filePath(QStringLiteral("trace20060517.log"))), QStringList{"x: first"});
    QCOMPARE(logLines(dir.filePath(QStringLiteral("trace20060518.log"))), QStringList{"x: second"});
}

void TraceTest::lineLayout()
{
    QUIBRON_TEMPORARY_FOLDER(dir);
    Trace state(dir.filePath(QStringLiteral("trace")), QStringLiteral("normal"),
                QStringLiteral("normal"), QString());

    // The times taken before and after the write enclose the stamp. All are in milliseconds, so
    // equality is allowed for a write that takes less than one.
    const QDateTime before = QDateTime::currentDateTime();
    state.writeTraceLog(QStringLiteral("selectedFont: arial.ttf"));
    const QDateTime after = QDateTime::currentDateTime();

    const QString content = QString::fromUtf8(readFile(dir.filePath("trace.log")));
    // "\\z" matches at the very end of the text, while "$" would also match before a final line
    // feed. The file must thus hold exactly this line and one line feed.
    static const QRegularExpression layout(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3})->selectedFont: arial\\.ttf\\n\\z"));
    const QRegularExpressionMatch match = layout.match(content);
    QVERIFY2(match.hasMatch(), qPrintable(content));

    if (before.date() != after.date())
        QSKIP("the day changed while the line was written");
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    QVERIFY2(before <= stamp && stamp <= after, qPrintable(match.captured(1)));
}

// Like two runs of the program: an existing file keeps its content and gains lines at its end.
void TraceTest::linesAreAppended()
{
    QUIBRON_TEMPORARY_FOLDER(dir);
    const QString path = dir.filePath(QStringLiteral("trace.log"));
    {
        // The inner block closes the file, which flushes the line to disk before a Trace writes to
        // the same file.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("2006-05-17 14:03:27.412->earlier: run\n");
    }
    for (const char *value : {"one", "two"}) {
        // A new object on each pass stands for a new run; in the normal mode it must not empty the
        // file it finds.
        Trace state(dir.filePath(QStringLiteral("trace")), QStringLiteral("normal"),
                    QStringLiteral("normal"), QString());
        state.writeTraceLog(QStringLiteral("x: ") + QLatin1String(value));
    }
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces.
    QCOMPARE(logLines(path), (QStringList{"earlier: run", "x: one", "x: two"}));
}

void TraceTest::lineFeedsInTextKept()
{
    QUIBRON_TEMPORARY_FOLDER(dir);
    Trace state(dir.filePath(QStringLiteral("trace")), QStringLiteral("normal"),
                QStringLiteral("normal"), QString());
    // One call is one entry, even if its text holds line feeds: a single stamp in front and one
    // line feed added at the end. logLines() cannot read this back, as it expects a stamp on every
    // line.
    state.writeTraceLog(QStringLiteral("x: one\ntwo\r\nthree"));

    const QByteArray content = readFile(dir.filePath(QStringLiteral("trace.log")));
    QVERIFY(stampPattern.match(QString::fromUtf8(content)).hasMatch());
    // Compares raw bytes, so a change of "\\r\\n" to "\\n" would show. Cutting 25 bytes is right
    // because the stamp consists of ASCII characters.
    QCOMPARE(content.mid(stampLength), QByteArray("x: one\ntwo\r\nthree\n"));
}

void TraceTest::missingFolderLosesLinesQuietly()
{
    QUIBRON_TEMPORARY_FOLDER(dir);
    const QString folder = dir.filePath(QStringLiteral("missing"));
    Trace state(folder + QStringLiteral("/trace"), QStringLiteral("normal"),
                QStringLiteral("normal"), QString());

    QStringList messages;
    {
        const TraceCapture capture(TraceCapture::ConsoleOnly);
        const auto held = state.lock();
        // Kind "FR" has no console copy in the normal status, so any captured line would be a
        // complaint about the log file.
        state.dispatch(QStringLiteral("x"), QStringLiteral("first"), QStringLiteral("FR"));
        state.dispatch(QStringLiteral("x"), QStringLiteral("second"), QStringLiteral("FR"));
        messages = capture.lines();
    }
    QCOMPARE(messages, QStringList());
    // The trace must not create the folder on its own.
    QVERIFY(!QFileInfo::exists(folder));

    // Once the folder exists, the same object has to write again, so an earlier failure must not
    // switch the log off. The two lost lines are not made up for: "third" stands alone.
    QVERIFY(QDir().mkpath(folder));
    {
        const auto held = state.lock();
        state.dispatch(QStringLiteral("x"), QStringLiteral("third"), QStringLiteral("FR"));
    }
    QCOMPARE(logLines(folder + QStringLiteral("/trace.log")), QStringList{"x: third"});
}

void TraceTest::logOnlyToRegularFiles_data()
{
    QTest::addColumn<NotRegularEntry>("entry");
    QTest::addColumn<bool>("withReader");
    QTest::addColumn<bool>("written");

    // Opened the ordinary way for writing, a pipe without reader waits for one for good.
    QTest::newRow("FIFO without a reader") << NotRegularEntry::Fifo << false << false;
    // ... and one with a reader takes the line away from the log.
    QTest::newRow("FIFO with a reader") << NotRegularEntry::Fifo << true << false;
    // Links are judged by what they lead to: this one is refused like the pipe itself, while the
    // link to a regular file is written through.
    QTest::newRow("link to a FIFO") << NotRegularEntry::LinkToFifo << false << false;
    QTest::newRow("folder") << NotRegularEntry::Folder << false << false;
    QTest::newRow("link to a regular file") << NotRegularEntry::LinkToFile << false << true;
}

// Something named like the log that is not a regular file loses the line without a message, as
// a log that cannot be opened does; the console still gets its copy.
void TraceTest::logOnlyToRegularFiles()
{
    QFETCH(NotRegularEntry, entry);
    QFETCH(bool, withReader);
    QFETCH(bool, written);

    QUIBRON_TEMPORARY_FOLDER(dir);
    const QString log = dir.filePath(QStringLiteral("trace.log"));
    if (!makeNotRegularEntry(entry, log))
        QSKIP("this system cannot make such an entry");

    // -1 stands for no reader, and the check after the dispatch relies on it.
    int reader = -1;
    if (withReader) {
#ifdef Q_OS_UNIX
        // With O_NONBLOCK, opening the read end returns at once although nobody has the pipe open
        // for writing, and the later read() does not wait for data either.
        reader = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
        QVERIFY(reader >= 0);
    }

    Trace state(dir.filePath(QStringLiteral("trace")), QStringLiteral("normal"),
                QStringLiteral("normal"), QString());
    QStringList messages;
    {
        const TraceCapture capture(TraceCapture::ConsoleOnly);
        const auto held = state.lock();
        state.dispatch(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("R"));
        messages = capture.lines();
    }
    QCOMPARE(messages, QStringList{"x: y"});

    if (reader >= 0) {
#ifdef Q_OS_UNIX
        char byte = 0;
        // One byte is enough to tell. With nothing written, read() gives 0 if no writer has the
        // pipe open, or -1 if one still has; a result of 1 means the line arrived. The pipe is
        // closed before the check because a failing QVERIFY2 returns from the function.
        const auto got = ::read(reader, &byte, 1);
        ::close(reader);
        QVERIFY2(got <= 0, "the line went into the pipe");
#endif
    }
    if (written) {
        // The line must be in the link's target, and the link must still be a link, not replaced
        // by a new file of that name.
        QCOMPARE(logLines(linkTargetOf(log)), QStringList{"x: y"});
        QVERIFY(QFileInfo(log).isSymLink());
    } else {
        // What was there must still be there and still not be a regular file, so removing it and
        // making a proper log in its place would fail. A folder must also have stayed empty,
        // hidden entries included.
        QVERIFY(QFileInfo::exists(log) && !QFileInfo(log).isFile());
        if (entry == NotRegularEntry::Folder)
            QCOMPARE(QDir(log).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());
    }
}

void TraceTest::gmtDateText_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    QTest::newRow("local time") << QDateTime(QDate(2006, 5, 17), QTime(14, 3, 27))
                                << "Wed,17 05 2006 14:03:27 GMT";
    // The value is formatted in the time it carries, not converted to UTC.
    QTest::newRow("one hour east")
        << QDateTime(QDate(2006, 5, 17), QTime(14, 3, 27), QTimeZone(3600))
        << "Wed,17 05 2006 14:03:27 GMT";
    // Midnight on the next day checks the weekday and the leading zeros: five seconds past gives
    // "00:00:05".
    QTest::newRow("UTC") << QDateTime(QDate(2006, 5, 18), QTime(0, 0, 5), QTimeZone::utc())
                         << "Thu,18 05 2006 00:00:05 GMT";
}

void TraceTest::gmtDateText()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);

    // The leading "::" is needed, because inside the class the plain name means this test slot and
    // not the free function.
    QCOMPARE(::gmtDateText(dateTime), expected);
}

void TraceTest::clockTexts()
{
    // Current times differ from call to call, so the tests check the form of the texts, not their
    // value.
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));
    QVERIFY2(date.match(currentDateText()).hasMatch(), qPrintable(currentDateText()));
    QVERIFY2(time.match(currentTimeText()).hasMatch(), qPrintable(currentTimeText()));
    QVERIFY(currentDateAndTime().isValid());
}

void TraceTest::settingText_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("expected");

    // What a user writes after "key=" in the store by hand, and the setting it must give.
    QTest::newRow("list") << QByteArray("Font,error") << "Font,error";
    // Qt drops the spaces around the entries of an unquoted list; quotes keep them.
    QTest::newRow("list with spaces") << QByteArray("Font, error") << "Font,error";
    // The quotes keep the space after the comma, which matters to the filter: " error" and "error"
    // match different lines.
    QTest::newRow("quoted") << QByteArray("\"Font, error\"") << "Font, error";
    // Qt reads this as a list of "zzz" and an empty entry. Joining must keep the empty one, since
    // a filter ending in a comma lets every line through.
    QTest::newRow("trailing comma") << QByteArray("zzz,") << "zzz,";
    QTest::newRow("doubled comma") << QByteArray("a,,b") << "a,,b";
    QTest::newRow("lone comma") << QByteArray(",") << ",";
    QTest::newRow("one word") << QByteArray("logall") << "logall";
    QTest::newRow("empty") << QByteArray() << "";
    // Qt reads this as a QSize, which has no text form, so the setting comes out empty.
    QTest::newRow("another type") << QByteArray("@Size(1 2)") << "";
}

void TraceTest::settingText()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);

    QUIBRON_TEMPORARY_FOLDER(dir);
    const QString path = dir.filePath(QStringLiteral("store.conf"));
    // The bytes go into the file unquoted and unescaped. Writing them through QSettings would add
    // its own quoting and hide the cases tested here.
    QVERIFY(writeFile(path, "[General]\nkey=" + written + "\n"));
    const QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(Trace::settingText(settings.value(QStringLiteral("key"))), expected);
}

void TraceTest::settingsReadBeforeMain_data()
{
    // Both stores are described by rows; "log" is what one run adds to the file and "console" what
    // one run prints.
    QTest::addColumn<QVariantMap>("unscoped");
    // The unscoped store written by hand instead, when not empty.
    QTest::addColumn<QByteArray>("unscopedText");
    QTest::addColumn<QVariantMap>("scoped");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("console");

    const QStringList reported{QStringLiteral("probe-r: reported")};

    // The probe traces kind "N" first and "R" second. The statuses that log regardless of kind
    // show both; the normal status shows the second alone.
    const QStringList both{QStringLiteral("probe-n: ordinary"),
                           QStringLiteral("probe-r: reported")};
    const QByteArray none;

    QTest::newRow("nothing stored")
        << QVariantMap() << none << QVariantMap() << "trace.log" << reported << reported;
    QTest::newRow("unscoped store")
        << QVariantMap{{"tracestatus", "logall"}, {"tracefile", "mylog"}} << none << QVariantMap()
        << "mylog.log" << both << QStringList();
    // The probe names itself only once main runs, so its own store is never the one read.
    QTest::newRow("application's store ignored")
        << QVariantMap() << none << QVariantMap{{"tracestatus", "logall"}, {"tracefile", "scoped"}}
        << "trace.log" << reported << reported;
    // The filter becomes "-r", which is in "probe-r: reported" but not in "probe-n: ordinary". The
    // "%1" in the file name is a marker that the test replaces by the day.
    QTest::newRow("per-day file and filter")
        << QVariantMap{{"tracestatus", "filterlog"},
                       {"tracefilter", "-R"},
                       {"tracemode", "Append"},
                       {"tracefile", "day"}}
        << none << QVariantMap() << "day%1.log" << reported << QStringList();
    // An empty log name means that no file at all may appear in the working folder.
    QTest::newRow("off") << QVariantMap{{"tracestatus", "off"}} << none << QVariantMap() << ""
                         << QStringList() << QStringList();
    // Written by hand without quotes, as the README shows it: Qt reads each value as a list.
    QTest::newRow("hand-written filter of two entries")
        << QVariantMap()
        << QByteArray("[General]\ntracestatus=filterlog\ntracefilter=zzz,Probe-R\n")
        << QVariantMap() << "trace.log" << reported << QStringList();
    // Qt splits the unquoted "a,b" into two entries; they have to be joined again to give the file
    // name "a,b.log".
    QTest::newRow("hand-written file name with a comma")
        << QVariantMap() << QByteArray("[General]\ntracestatus=logall\ntracefile=a,b\n")
        << QVariantMap() << "a,b.log" << both << QStringList();
}

// The probe program traces two lines. It is run twice: the second run adds to the first
// run's file.
void TraceTest::settingsReadBeforeMain()
{
    QFETCH(QVariantMap, unscoped);
    QFETCH(QByteArray, unscopedText);
    QFETCH(QVariantMap, scoped);
    QFETCH(QString, logName);
    QFETCH(QStringList, log);
    QFETCH(QStringList, console);

    QUIBRON_TEMPORARY_FOLDER(dir);
    const QString config = dir.filePath(QStringLiteral("config"));
    // The file names in the settings are relative, so the probe's log lands in its working folder.
    // Keeping that apart from the settings lets the test list every file the probe made.
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(config));
    QVERIFY(QDir().mkpath(work));
    // Qt's name for the store of a settings object made without organization or application.
    if (!unscoped.isEmpty())
        writeSettings(config + QStringLiteral("/Unknown Organization.conf"), unscoped);
    if (!unscopedText.isEmpty())
        QVERIFY(writeFile(config + QStringLiteral("/Unknown Organization.conf"), unscopedText));
    if (!scoped.isEmpty())
        writeSettings(config + QStringLiteral("/Quibron/Quibron.conf"), scoped);

    // Starts from the real environment, so that the probe still finds what it needs to load, and
    // then replaces what would affect the result.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt looks for a user's settings below this folder on Unix, so the probe reads the store
    // prepared above and not that of whoever runs the test.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("HOME"), dir.path());
    // These three variables make the console output comparable: the bare message text without a
    // prefix, sent to standard error, with debug messages of the default category switched on
    // whatever the system's own rules say.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{message}"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));

    // Taken before the first run; together with the check after the loop it makes sure that one
    // date holds for both runs.
    const QDate firstDay = QDate::currentDate();
    for (int run = 0; run < 2; ++run) {
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setWorkingDirectory(work);
        probe.start(QStringLiteral(QUIBRON_TRACE_PROBE), QStringList());
        // Also false if the probe could not be started or did not end within Qt's default time
        // limit.
        QVERIFY2(probe.waitForFinished(), qPrintable(probe.errorString()));
        // Comes before the exit code, which has a meaning only after a normal exit.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        // Compared once per run, so the console lines are expected single, while the log below
        // holds them twice.
        QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardError())
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 console);
    }
    if (QDate::currentDate() != firstDay)
        QSKIP("the day changed while the probe ran");

    // Calling arg() on a name without a marker would make Qt print a warning, hence the test
    // first.
    if (logName.contains(QLatin1String("%1")))
        logName = logName.arg(firstDay.toString(QStringLiteral("yyyyMMdd")));
    const QStringList expectedFiles = logName.isEmpty() ? QStringList() : QStringList{logName};
    // Compares the complete list of files, so a stray second log, for example an undated one
    // beside the dated one, fails as well.
    QCOMPARE(QDir(work).entryList(QDir::Files), expectedFiles);
    if (!logName.isEmpty())
        QCOMPARE(logLines(QDir(work).filePath(logName)), log + log);
}

// TraceTest is declared in this source file, so the code moc generates for Q_OBJECT has to be
// included after it; without that the program would not link.
QUIBRON_TEST_GUILESS_MAIN(TraceTest)
#include "tst_trace.moc"
