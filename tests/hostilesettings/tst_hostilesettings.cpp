#include "fixtures.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <limits>

namespace {

// Long enough for anything a sanitizer build on a slow machine needs to start, draw the longest
// sample and close; a probe still running then has hung. No statement about speed.
constexpr int probeAllowanceMs = 300000;
constexpr int veryLong = 1 << 20;
// QLineEdit's default maximum length, which the sample text line edit keeps.
constexpr int sampleTextMaxLength = 32767;

// A store holding exactly these values, or, when raw is given, exactly these bytes.
bool writeStore(const QString &path, const QVariantMap &values, const QByteArray &raw)
{
    if (!raw.isEmpty())
        return writeFile(path, raw);
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// A sample of every kind of character that the view cuts and hands to GD, at the given length.
QString sampleOfLength(int length)
{
    const QString pattern = QStringLiteral("Quibron ÄÖÜ αβγ жзи 日本 😀 & %1 ");
    QString text;
    while (text.size() < length)
        text += pattern;
    text.truncate(length);
    // Never end between the halves of a surrogate pair: that would be a different text.
    if (text.at(length - 1).isHighSurrogate())
        text[length - 1] = QLatin1Char('x');
    return text;
}

// True when some screen shows part of the window's top edge, where the user grabs it. Worked
// out in 64 bits: the stored positions go up to the ends of int.
bool topEdgeOnScreen(const QPoint &pos, const QSize &size)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect area = screen->availableGeometry();
        const bool across = qint64(pos.x()) < qint64(area.x()) + area.width() &&
                            qint64(pos.x()) + qMax(size.width(), 1) > area.x();
        const bool within =
            pos.y() >= area.y() && qint64(pos.y()) < qint64(area.y()) + area.height();
        if (across && within)
            return true;
    }
    return false;
}

} // namespace

class TestHostileSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowStartsDrawsAndWritesWellFormedValues_data();
    void windowStartsDrawsAndWritesWellFormedValues();
};

void TestHostileSettings::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    QVERIFY(QFile::exists(QStringLiteral(QUIBRON_SETTINGS_PROBE)));
}

void TestHostileSettings::windowStartsDrawsAndWritesWellFormedValues_data()
{
    QTest::addColumn<QVariantMap>("appValues");
    QTest::addColumn<QByteArray>("appRaw");
    QTest::addColumn<QVariantMap>("traceValues");
    QTest::addColumn<QByteArray>("traceRaw");
    // A log file that the trace must write in the working directory; empty when none is due.
    QTest::addColumn<QString>("expectedLog");

    const QString longText(veryLong, QLatin1Char('9'));
    auto app = [](const char *row, const QVariantMap &values) {
        QTest::newRow(row) << values << QByteArray() << QVariantMap() << QByteArray() << QString();
    };
    auto appRaw = [](const char *row, const QByteArray &raw) {
        QTest::newRow(row) << QVariantMap() << raw << QVariantMap() << QByteArray() << QString();
    };
    auto trace = [](const char *row, const QVariantMap &values, const QString &log = QString()) {
        QTest::newRow(row) << QVariantMap() << QByteArray() << values << QByteArray() << log;
    };
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();

    app("nothing stored", {});
    app("pos: wrong type", {{"pos", QStringLiteral("left")}});
    app("pos: empty", {{"pos", QString()}});
    app("pos: very long", {{"pos", longText}});
    app("pos: on the screen", {{"pos", QPoint(30, 40)}});
    app("pos: partly off the screen's right edge", {{"pos", QPoint(700, 100)}});
    app("pos: far off every screen", {{"pos", QPoint(100000, 100000)}});
    app("pos: far above and left of every screen", {{"pos", QPoint(-100000, -100000)}});
    app("pos: at the ends of int", {{"pos", QPoint(intMax, intMin)}});
    appRaw("pos: malformed point", "[General]\npos=@Point(1 2 3\n");
    appRaw("pos: garbage variant",
           "[General]\npos=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10Garbage)\"\n");
    app("size: wrong type", {{"size", QStringLiteral("huge")}});
    app("size: empty", {{"size", QString()}});
    app("size: very long", {{"size", longText}});
    app("size: negative", {{"size", QSize(-5, -5)}});
    app("size: enormous", {{"size", QSize(intMax, intMax)}});
    appRaw("size: truncated variant", "[General]\nsize=\"@Variant(\\0\\0\\0\\x15\\xff\\xff)\"\n");
    app("lastFolder: wrong type", {{"lastFolder", QPoint(1, 2)}});
    app("lastFolder: list", {{"lastFolder", QStringList{"/usr", "/tmp"}}});
    app("lastFolder: empty", {{"lastFolder", QString()}});
    app("lastFolder: very long", {{"lastFolder", QLatin1Char('/') + longText}});
    app("lastFolder: names a file", {{"lastFolder", QStringLiteral(QUIBRON_TEST_FONT_TTF)}});
    app("lastFolder: missing folder", {{"lastFolder", QStringLiteral("/nonexistent/quibron")}});
    app("sampleText: wrong type", {{"sampleText", QSize(3, 4)}});
    app("sampleText: empty", {{"sampleText", QString()}});
    app("sampleText: very long", {{"sampleText", longText}});
    app("sampleText: control characters and a broken surrogate",
        {{"sampleText", QStringLiteral("a") + QChar(0) + QStringLiteral("b\tc\r\nd\x1b[0m") +
                            QChar(0xd800) + QStringLiteral("e") + QChar(0xffff)}});
    // The line edit's longest text: the slowest first paint that the window can be asked for.
    app("sampleText: the line edit's maximum length",
        {{"sampleText", sampleOfLength(sampleTextMaxLength)}});
    app("FileSelector/LastFolder: wrong type", {{"FileSelector/LastFolder", QSize(1, 1)}});
    app("FileSelector/LastFolder: empty", {{"FileSelector/LastFolder", QString()}});
    app("FileSelector/LastFolder: very long", {{"FileSelector/LastFolder", longText}});
    app("every window key of a wrong type", {{"pos", QStringList{"1", "2"}},
                                             {"size", QPoint(3, 4)},
                                             {"lastFolder", 42},
                                             {"sampleText", QPoint(5, 6)},
                                             {"FileSelector/LastFolder", true}});

    // Without this row the trace rows below could pass with a store that the program never
    // reads.
    trace("trace store reaches the program",
          {{"tracefile", QStringLiteral("probe")}, {"tracestatus", QStringLiteral("logall")}},
          QStringLiteral("probe.log"));
    trace("tracefile: wrong type", {{"tracefile", QSize(1, 2)}, {"tracestatus", "logall"}},
          QStringLiteral(".log"));
    trace("tracefile: empty", {{"tracefile", QString()}, {"tracestatus", "logall"}},
          QStringLiteral(".log"));
    trace("tracefile: very long", {{"tracefile", longText}, {"tracestatus", "logall"}});
    trace("tracefile: in a missing folder",
          {{"tracefile", QStringLiteral("missing/folder/trace")}, {"tracestatus", "logall"}});
    trace("tracestatus: wrong type", {{"tracestatus", QStringList{"logall", "off"}}});
    trace("tracestatus: empty", {{"tracestatus", QString()}});
    trace("tracestatus: very long", {{"tracestatus", longText}});
    trace("tracemode: wrong type",
          {{"tracemode", QPoint(1, 1)}, {"tracefile", "mode"}, {"tracestatus", "logall"}},
          QStringLiteral("mode.log"));
    trace("tracemode: empty",
          {{"tracemode", QString()}, {"tracefile", "mode"}, {"tracestatus", "logall"}},
          QStringLiteral("mode.log"));
    trace("tracemode: very long",
          {{"tracemode", longText}, {"tracefile", "mode"}, {"tracestatus", "logall"}},
          QStringLiteral("mode.log"));
    trace("tracefilter: wrong type", {{"tracefilter", QSize(1, 1)}, {"tracestatus", "filterlog"}});
    trace("tracefilter: empty", {{"tracefilter", QString()}, {"tracestatus", "filterlog"}},
          QStringLiteral("trace.log"));
    trace("tracefilter: very long", {{"tracefilter", longText}, {"tracestatus", "filterlog"}});
    trace("tracefilter: very many entries",
          {{"tracefilter", QStringLiteral("q,").repeated(veryLong / 2)},
           {"tracestatus", "filterconsole"}});
    QTest::newRow("trace store: garbage variants")
        << QVariantMap() << QByteArray() << QVariantMap()
        << QByteArray("[General]\ntracestatus=\"@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xf0)\"\n"
                      "tracefile=@Size(1\ntracemode=@Invalid()\n")
        << QString();
}

// The program starts from the prepared stores in a process of its own, draws the sample, closes,
// and must leave values that the next start reads as what they claim to be.
void TestHostileSettings::windowStartsDrawsAndWritesWellFormedValues()
{
    QFETCH(QVariantMap, appValues);
    QFETCH(QByteArray, appRaw);
    QFETCH(QVariantMap, traceValues);
    QFETCH(QByteArray, traceRaw);
    QFETCH(QString, expectedLog);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QDir root(home.path());
    QVERIFY(root.mkpath(QStringLiteral("config/Quibron")) &&
            root.mkpath(QStringLiteral("data/fonts")) && root.mkpath(QStringLiteral("work")));
    // The installed list's first font is the one drawn at start-up: without one nothing is drawn.
    QVERIFY(QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF),
                        root.filePath(QStringLiteral("data/fonts/DejaVuSans.ttf"))));
    const QString appStore = root.filePath(QStringLiteral("config/Quibron/Quibron.conf"));
    // The store that a QSettings built before any organization or application name addresses.
    const QString traceStore = root.filePath(QStringLiteral("config/Unknown Organization.conf"));
    QVERIFY(writeStore(appStore, appValues, appRaw));
    QVERIFY(writeStore(traceStore, traceValues, traceRaw));
    const QByteArray traceStoreBefore = readFile(traceStore);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setWorkingDirectory(root.filePath(QStringLiteral("work")));
    probe.start(QStringLiteral(QUIBRON_SETTINGS_PROBE), QStringList());
    QVERIFY2(probe.waitForStarted(), qPrintable(probe.errorString()));
    if (!probe.waitForFinished(probeAllowanceMs)) {
        probe.kill();
        probe.waitForFinished();
        QFAIL("The window did not start, draw and close in time: it hangs");
    }
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    QVERIFY2(!errors.contains(QLatin1String("runtime error")) &&
                 !errors.contains(QLatin1String("Sanitizer")),
             qPrintable(errors.left(4000)));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        qInfo("%s", qPrintable(line));
    QVERIFY2(output.contains(QLatin1String("first paint: ")), qPrintable(output));

    QSettings written(appStore, QSettings::IniFormat);
    QCOMPARE(written.status(), QSettings::NoError);
    const QVariant pos = written.value(QStringLiteral("pos"));
    const QVariant size = written.value(QStringLiteral("size"));
    QCOMPARE(pos.typeId(), QMetaType::QPoint);
    QCOMPARE(size.typeId(), QMetaType::QSize);
    QVERIFY2(size.toSize().isValid(), qPrintable(written.value("size").toString()));
    // A window that comes back where no screen shows it cannot be reached by the user.
    QVERIFY2(topEdgeOnScreen(pos.toPoint(), size.toSize()),
             qPrintable(QStringLiteral("%1,%2").arg(pos.toPoint().x()).arg(pos.toPoint().y())));
    // ... while a place that a screen shows stays where the user put the window.
    const QVariant storedPos = appValues.value(QStringLiteral("pos"));
    if (storedPos.typeId() == QMetaType::QPoint &&
        topEdgeOnScreen(storedPos.toPoint(), size.toSize()))
        QCOMPARE(pos.toPoint(), storedPos.toPoint());
    QCOMPARE(written.value(QStringLiteral("lastFolder")).typeId(), QMetaType::QString);
    const QVariant sampleText = written.value(QStringLiteral("sampleText"));
    QCOMPARE(sampleText.typeId(), QMetaType::QString);
    QVERIFY(sampleText.toString().size() <= sampleTextMaxLength);
    // The installed list is filled last, from the font folder under XDG_DATA_HOME.
    QCOMPARE(written.value(QStringLiteral("FileSelector/LastFolder")).toString(),
             root.filePath(QStringLiteral("data/fonts")));

    // The trace store is only ever read.
    QCOMPARE(readFile(traceStore), traceStoreBefore);
    if (!expectedLog.isEmpty()) {
        QVERIFY2(QFile::exists(root.filePath(QStringLiteral("work/") + expectedLog)),
                 qPrintable(QDir(root.filePath(QStringLiteral("work")))
                                .entryList(QDir::Files | QDir::Hidden)
                                .join(QLatin1Char(' '))));
    }
}

QUIBRON_TEST_MAIN(TestHostileSettings)
#include "tst_hostilesettings.moc"
