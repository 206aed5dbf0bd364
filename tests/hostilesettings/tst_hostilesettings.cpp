#include "core/application/applicationidentity.h"
#include "core/files/settingsstore.h"
#include "tests/support/fixtures.h"
#include "tests/support/testfiles.h"
#include "tests/support/testhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSize>
#include <QSysInfo>
#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <limits>

namespace {

// Long enough for anything a sanitizer build on a slow machine needs to start, draw the longest
// sample and close; a probe still running then has hung. No statement about speed.
constexpr int probeAllowanceMs = 300000;
// Far longer than any real value, while a store that holds it twice (the window copies its folder
// into FileSelector/LastFolder) stays within the bound on what is read.
constexpr int veryLong = int(SettingsStore::maxSize / 4);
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

// The system's configuration folders that the probe is given ($XDG_CONFIG_DIRS), beside its own.
const QStringList systemConfigFolders{QStringLiteral("system1"), QStringLiteral("system2")};

// A temporary home laid out for the probe: configuration, two system configuration folders, a
// font folder holding one font, and the working folder the probe starts in.
class ProbeHome
{
public:
    ProbeHome() : root(home.path()) {}

    bool prepare() const
    {
        if (!home.isValid())
            return false;
        for (const QString &folder : systemConfigFolders) {
            if (!root.mkpath(folder + QStringLiteral("/Quibron")))
                return false;
        }
        // The installed list's first font is the one drawn at start-up: without one nothing is
        // drawn.
        return root.mkpath(QStringLiteral("config/Quibron")) &&
               root.mkpath(QStringLiteral("data/fonts")) && root.mkpath(QStringLiteral("work")) &&
               QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF),
                           root.filePath(QStringLiteral("data/fonts/DejaVuSans.ttf")));
    }

    QString filePath(const QString &name) const { return root.filePath(name); }
    QString work() const { return filePath(QStringLiteral("work")); }
    // The store of the window's settings.
    QString windowStore() const { return filePath(QStringLiteral("config/Quibron/Quibron.conf")); }

    // Starts the probe in the home and waits for it at most allowanceMs. Fails the test when it
    // hangs, crashes, exits with an error, reports a sanitizer finding or never paints; otherwise
    // its output is left in output.
    void runProbe(int allowanceMs, QString &output) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), filePath(QStringLiteral("data")));
        QStringList systemFolders;
        for (const QString &folder : systemConfigFolders)
            systemFolders << filePath(folder);
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), systemFolders.join(QLatin1Char(':')));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setWorkingDirectory(work());
        probe.start(QStringLiteral(QUIBRON_SETTINGS_PROBE), QStringList());
        QVERIFY2(probe.waitForStarted(), qPrintable(probe.errorString()));
        if (!probe.waitForFinished(allowanceMs)) {
            probe.kill();
            probe.waitForFinished();
            QFAIL("The window did not start, draw and close in time: it hangs");
        }
        output = QString::fromLocal8Bit(probe.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
        QVERIFY2(!errors.contains(QLatin1String("runtime error")) &&
                     !errors.contains(QLatin1String("Sanitizer")),
                 qPrintable(errors.left(4000)));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            qInfo("%s", qPrintable(line));
        QVERIFY2(output.contains(QLatin1String("first paint: ")), qPrintable(output));
    }

    // The settings store's lines of the trace log in the working folder, label first.
    QStringList settingsStoreLines() const
    {
        const QStringList logLines =
            QString::fromUtf8(readFile(QDir(work()).filePath(QStringLiteral("trace.log"))))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList said;
        for (const QString &line : logLines) {
            const qsizetype start = line.indexOf(QLatin1String("->settingsStore,"));
            if (start >= 0)
                said << line.mid(start + 2);
        }
        return said;
    }

private:
    QTemporaryDir home;
    QDir root;
};

// The lines that say, under each of the labels, why the store is neither read nor written.
QStringList refusalLines(const QStringList &labels, const QString &why)
{
    QStringList lines;
    for (const QString &label : labels)
        lines << label + QStringLiteral(": ") + why +
                     QStringLiteral(": the settings are neither read nor written, the defaults "
                                    "apply");
    return lines;
}

} // namespace

class TestHostileSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowStartsDrawsAndWritesWellFormedValues_data();
    void windowStartsDrawsAndWritesWellFormedValues();
    void storeFilesAreTheOnesQtReads_data();
    void storeFilesAreTheOnesQtReads();
    void storesThatAreNotRegularFiles_data();
    void storesThatAreNotRegularFiles();
    void storeAtTheBoundIsNeverGrownPastIt();
    void lockHeldByALiveProcess_data();
    void lockHeldByALiveProcess();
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
    // Qt would rebuild the value as a cursor, which needs an application object: before main the
    // program would end. The store is not read; the default log shows the refusal.
    QTest::newRow("trace store: a serialised cursor")
        << QVariantMap() << QByteArray() << QVariantMap()
        << QByteArray("[General]\ntracestatus=logall\ntracefile=\"@Variant(\\0\\0\\0J\\0\\0)\"\n")
        << QStringLiteral("trace.log");
    // A text that starts like one is written with "@@" and read as it stands.
    trace("tracefilter: a text that looks serialised",
          {{"tracefilter", QStringLiteral("@Variant(x")},
           {"tracefile", "text"},
           {"tracestatus", "logall"}},
          QStringLiteral("text.log"));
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

    const ProbeHome home;
    QVERIFY(home.prepare());
    const QString appStore = home.windowStore();
    // The store that a QSettings built before any organization or application name addresses.
    const QString traceStore = home.filePath(QStringLiteral("config/Unknown Organization.conf"));
    QVERIFY(writeStore(appStore, appValues, appRaw));
    QVERIFY(writeStore(traceStore, traceValues, traceRaw));
    const QByteArray traceStoreBefore = readFile(traceStore);

    QString output;
    home.runProbe(probeAllowanceMs, output);
    if (QTest::currentTestFailed())
        return;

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
             home.filePath(QStringLiteral("data/fonts")));

    // The trace store is only ever read.
    QCOMPARE(readFile(traceStore), traceStoreBefore);
    if (!expectedLog.isEmpty()) {
        QVERIFY2(
            QFile::exists(QDir(home.work()).filePath(expectedLog)),
            qPrintable(
                QDir(home.work()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '))));
    }
}

void TestHostileSettings::storeFilesAreTheOnesQtReads_data()
{
    QTest::addColumn<bool>("viewerNames");

    // Without names of its own, as the trace's store before main, Qt falls back on the
    // executable's name once an application object exists.
    QTest::newRow("the test program's names") << false;
    QTest::newRow("the viewer's names") << true;
}

// The files looked at before a QSettings is made must be the ones it reads: a pipe at a name
// that is not looked at would still block.
void TestHostileSettings::storeFilesAreTheOnesQtReads()
{
    QFETCH(bool, viewerNames);

    const QString organization = QCoreApplication::organizationName();
    const QString domain = QCoreApplication::organizationDomain();
    const QString application = QCoreApplication::applicationName();
    const auto restore = qScopeGuard([&] {
        QCoreApplication::setOrganizationName(organization);
        QCoreApplication::setOrganizationDomain(domain);
        QCoreApplication::setApplicationName(application);
    });
    if (viewerNames)
        setApplicationIdentity();

    const QStringList files = SettingsStore::files();
    if (files.isEmpty())
        QSKIP("the settings store is not made of files on this system");
    QCOMPARE(files.first(), QSettings().fileName());
    QCOMPARE(files.last(), files.first() + QStringLiteral(".lock"));
    // The system's first file is the one that QSettings names for the system scope.
    const QSettings system(QSettings::NativeFormat, QSettings::SystemScope,
                           QCoreApplication::organizationName(),
                           QCoreApplication::applicationName());
    QVERIFY2(files.contains(system.fileName()), qPrintable(system.fileName()));

    // A key stored only in one of the files in the user's folder is seen by QSettings, so each
    // of them is one that it reads. The system's folder is left alone.
    const QString userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/');
    int tried = 0;
    for (qsizetype i = 0; i + 1 < files.size(); ++i) {
        if (!files.at(i).startsWith(userFolder))
            continue;
        const QString key = QStringLiteral("onlyIn%1").arg(i);
        {
            QSettings direct(files.at(i), QSettings::IniFormat);
            direct.setValue(key, files.at(i));
        }
        QCOMPARE(QSettings().value(key).toString(), files.at(i));
        ++tried;
    }
    QVERIFY(tried > 0);
}

void TestHostileSettings::storesThatAreNotRegularFiles_data()
{
    // The store's name under the configuration folder.
    QTest::addColumn<QString>("store");
    // What is put there: "fifo", "folder", "dangling link", "link loop", "link to a fifo",
    // "link to a file" (in a dotfiles folder) or "oversized" (a store past the bound).
    QTest::addColumn<QString>("form");
    // The content of the link's regular target.
    QTest::addColumn<QByteArray>("targetText");
    // The trace labels that must say why the store was left alone, in the order they come.
    QTest::addColumn<QStringList>("refusals");

    const QString window = QStringLiteral("Quibron/Quibron.conf");
    const QString lock = QStringLiteral("Quibron/Quibron.conf.lock");
    const QString traceStore = QStringLiteral("Unknown Organization.conf");
    // Read at start, written by the folder scans and when the window closes.
    const QStringList windowRefusals{
        QStringLiteral("settingsStore,readSettings"), QStringLiteral("settingsStore,fill"),
        QStringLiteral("settingsStore,fill"), QStringLiteral("settingsStore,writeSettings")};
    const QStringList traceRefusals{QStringLiteral("settingsStore,Trace")};
    const QByteArray none;
    const QByteArray linkedText("[General]\nsampleText=Linked\n");

    QTest::newRow("window store: FIFO") << window << "fifo" << none << windowRefusals;
    QTest::newRow("window store: link to a FIFO")
        << window << "link to a fifo" << none << windowRefusals;
    // The organization's file is read too, behind the application's.
    QTest::newRow("organization store: FIFO")
        << QStringLiteral("Quibron.conf") << "fifo" << none << windowRefusals;
    QTest::newRow("window store: link to a regular file")
        << window << "link to a file" << linkedText << QStringList();
    // Read as well: the files in every system folder, the second included.
    QTest::newRow("window store in a system folder: FIFO")
        << QStringLiteral("../system2/Quibron/Quibron.conf") << "fifo" << none << windowRefusals;
    // Read whole at every start, and again for every QSettings made.
    QTest::newRow("window store: larger than the bound")
        << window << "oversized" << none << windowRefusals;
    QTest::newRow("organization store: larger than the bound")
        << QStringLiteral("Quibron.conf") << "oversized" << none << windowRefusals;
    // QSettings makes its lock file anew before it saves, and waits for good while anything is
    // there: a pipe, a folder, or a link of any kind, even one that leads nowhere.
    QTest::newRow("lock file: FIFO") << lock << "fifo" << none << windowRefusals;
    QTest::newRow("lock file: folder") << lock << "folder" << none << windowRefusals;
    QTest::newRow("lock file: dangling link") << lock << "dangling link" << none << windowRefusals;
    QTest::newRow("lock file: link loop") << lock << "link loop" << none << windowRefusals;
    QTest::newRow("lock file: link to a FIFO")
        << lock << "link to a fifo" << none << windowRefusals;
    QTest::newRow("lock file: link to a regular file")
        << lock << "link to a file" << QByteArray("12345\n") << windowRefusals;
    QTest::newRow("trace store: FIFO") << traceStore << "fifo" << none << traceRefusals;
    QTest::newRow("trace store in a system folder: FIFO")
        << QStringLiteral("../system1/") + traceStore << "fifo" << none << traceRefusals;
    QTest::newRow("trace store: link to a FIFO")
        << traceStore << "link to a fifo" << none << traceRefusals;
    QTest::newRow("trace store: larger than the bound")
        << traceStore << "oversized" << none << traceRefusals;
    QTest::newRow("trace store: link to a regular file")
        << traceStore << "link to a file"
        << QByteArray("[General]\ntracestatus=logall\ntracefile=linked\n") << QStringList();
}

// A store that cannot be read safely (a pipe, a link to one, a store past the size bound, a lock
// file that is anything but a regular file of its own) is neither read nor written: the window
// starts on the defaults, the entry is left exactly as it was, and kind "R" lines in the log
// (normal status) say why. A store that is a link to a regular file keeps working, and stays a
// link. No case here ever points a store at a device: QSettings saves by renaming a new file over
// a link's target.
void TestHostileSettings::storesThatAreNotRegularFiles()
{
    QFETCH(QString, store);
    QFETCH(QString, form);
    QFETCH(QByteArray, targetText);
    QFETCH(QStringList, refusals);

    const ProbeHome home;
    QVERIFY(home.prepare() && QDir().mkpath(home.filePath(QStringLiteral("dotfiles"))));
    const QString path = QDir::cleanPath(home.filePath(QStringLiteral("config/") + store));
    QString target = home.filePath(QStringLiteral("dotfiles/target.conf"));
    const QByteArray oversized =
        "[General]\nsampleText=" + QByteArray(int(SettingsStore::maxSize), 'x') + "\n";
    bool made = false;
    if (form == QLatin1String("fifo")) {
        made = makeFifo(path);
    } else if (form == QLatin1String("folder")) {
        made = QDir().mkpath(path);
    } else if (form == QLatin1String("oversized")) {
        made = writeFile(path, oversized);
    } else if (form == QLatin1String("dangling link")) {
        target = home.filePath(QStringLiteral("dotfiles/missing.conf"));
        made = QFile::link(target, path);
    } else if (form == QLatin1String("link loop")) {
        target = path;
        made = QFile::link(target, path);
    } else if (form == QLatin1String("link to a fifo")) {
        made = makeFifo(target) && QFile::link(target, path);
    } else {
        made = writeFile(target, targetText) && QFile::link(target, path);
    }
    if (!made)
        QSKIP("this system cannot make such an entry");

    // Far beyond any start with the default sample: a probe still running then is blocked.
    constexpr int blockedAfterMs = 120000;
    QString output;
    home.runProbe(blockedAfterMs, output);
    if (QTest::currentTestFailed())
        return;

    // The entry is as it was: still a pipe, a folder, the same bytes, or a link to its target.
    const QFileInfo entry(path);
    if (form == QLatin1String("fifo")) {
        QVERIFY(entry.exists() && !entry.isFile() && !entry.isDir() && !entry.isSymLink());
    } else if (form == QLatin1String("folder")) {
        QVERIFY(entry.isDir() && !entry.isSymLink());
    } else if (form == QLatin1String("oversized")) {
        QVERIFY(!entry.isSymLink());
        QVERIFY(readFile(path) == oversized);
    } else {
        QVERIFY(entry.isSymLink());
        QCOMPARE(entry.symLinkTarget(), target);
    }
    if (form == QLatin1String("link to a file") && !refusals.isEmpty())
        QCOMPARE(readFile(target), targetText);

    const QString reason =
        form == QLatin1String("oversized")
            ? QStringLiteral(" is larger than %1 bytes").arg(SettingsStore::maxSize)
            : QStringLiteral(" is not a regular file");
    QCOMPARE(home.settingsStoreLines(), refusalLines(refusals, path + reason));

    const QString windowStore = home.windowStore();
    if (store.endsWith(QLatin1String("Unknown Organization.conf"))) {
        // The window's own store works as ever.
        QCOMPARE(QSettings(windowStore, QSettings::IniFormat).value("pos").typeId(),
                 QMetaType::QPoint);
        if (form == QLatin1String("link to a file")) {
            QVERIFY(QFile::exists(QDir(home.work()).filePath(QStringLiteral("linked.log"))));
            QCOMPARE(readFile(target), targetText);
        }
        return;
    }
    if (refusals.isEmpty()) {
        // Read through the link, and saved to its target.
        QVERIFY2(output.contains(QLatin1String("sample text length: 6\n")), qPrintable(output));
        const QSettings saved(target, QSettings::IniFormat);
        QCOMPARE(saved.value("pos").typeId(), QMetaType::QPoint);
        QCOMPARE(saved.value("sampleText").toString(), QStringLiteral("Linked"));
        return;
    }
    // Nothing written: no store, no lock file, no temporary file beside the entry.
    const QStringList left =
        QDir(home.filePath(QStringLiteral("config/Quibron")))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(left, store.startsWith(QLatin1String("Quibron/")) ? QStringList{entry.fileName()}
                                                               : QStringList());
}

// A store of exactly the size that is read: the start reads it, and every write of the window
// (the folder of each list filled, the window's settings when it closes) would grow it past that
// size, after which it would be refused at every start and nothing saved any more. Each write is
// refused instead, with the reason in the log, and the store is left exactly as it was.
void TestHostileSettings::storeAtTheBoundIsNeverGrownPastIt()
{
    const ProbeHome home;
    QVERIFY(home.prepare());
    const QString windowStore = home.windowStore();
    QByteArray stored("[General]\nsampleText=Stored\npadding=");
    stored += QByteArray(int(SettingsStore::maxSize) - stored.size() - 1, 'x') + '\n';
    QCOMPARE(stored.size(), SettingsStore::maxSize);
    QVERIFY(writeFile(windowStore, stored));

    QString output;
    home.runProbe(probeAllowanceMs, output);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(output.contains(QLatin1String("sample text length: 6\n")), qPrintable(output));
    QVERIFY(readFile(windowStore) == stored);
    const QStringList saidWhy = home.settingsStoreLines();
    const QString reason =
        QStringLiteral(": %1 would grow larger than %2 bytes: the settings are not written")
            .arg(windowStore)
            .arg(SettingsStore::maxSize);
    QCOMPARE(saidWhy, QStringList({QStringLiteral("settingsStore,fill") + reason,
                                   QStringLiteral("settingsStore,fill") + reason,
                                   QStringLiteral("settingsStore,writeSettings") + reason}));
}

void TestHostileSettings::lockHeldByALiveProcess_data()
{
    // The lock file's name under the configuration folder.
    QTest::addColumn<QString>("lock");
    // The trace labels that say the store is left alone.
    QTest::addColumn<QStringList>("refusals");

    // The trace's store is only read, and QSettings takes no lock to read: it needs no row.
    QTest::newRow("window store") << QStringLiteral("Quibron/Quibron.conf.lock")
                                  << QStringList{QStringLiteral("settingsStore,readSettings"),
                                                 QStringLiteral("settingsStore,fill"),
                                                 QStringLiteral("settingsStore,fill"),
                                                 QStringLiteral("settingsStore,writeSettings")};
}

// A lock file that names a live process by its own name, as a program that saves its settings
// leaves one while it saves: QSettings waits for it until it is 30 seconds old, and for good while
// its program keeps it fresh (32 s for this start before the mend). The start waits a moment and
// then runs on the defaults, writes nothing, leaves the lock as it is, and the log says which
// process holds it. (A lock older than Qt's 30 seconds, or naming a process of another name, is
// taken for stale by Qt itself and removed.)
void TestHostileSettings::lockHeldByALiveProcess()
{
    QFETCH(QString, lock);
    QFETCH(QStringList, refusals);

    const ProbeHome home;
    QVERIFY(home.prepare());
    const QString windowStore = home.windowStore();
    const QByteArray stored("[General]\nsampleText=Stored\n");
    QVERIFY(writeFile(windowStore, stored));

    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY2(holder.waitForStarted(), qPrintable(holder.errorString()));
    const auto stopHolder = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });
    const QString path = home.filePath(QStringLiteral("config/") + lock);
    const QByteArray content = QByteArray::number(holder.processId()) + "\nsleep\n" +
                               QSysInfo::machineHostName().toUtf8() + '\n';
    QVERIFY(writeFile(path, content));

    // Far beyond any start: a probe still running then waits for the lock.
    constexpr int blockedAfterMs = 60000;
    QString output;
    home.runProbe(blockedAfterMs, output);
    if (QTest::currentTestFailed())
        return;

    const QString heldBy =
        QStringLiteral(" is held by process %1 (sleep on %2) for longer than %3 ms")
            .arg(holder.processId())
            .arg(QSysInfo::machineHostName())
            .arg(SettingsStore::lockWaitMs);
    QCOMPARE(home.settingsStoreLines(), refusalLines(refusals, path + heldBy));
    QCOMPARE(readFile(path), content);
    if (lock.startsWith(QLatin1String("Quibron/"))) {
        // The defaults, and the store as it was.
        QVERIFY2(output.contains(QLatin1String("sample text length: 0\n")), qPrintable(output));
        QCOMPARE(readFile(windowStore), stored);
    } else {
        // The window's own store works as ever.
        QVERIFY2(output.contains(QLatin1String("sample text length: 6\n")), qPrintable(output));
        QCOMPARE(QSettings(windowStore, QSettings::IniFormat).value("pos").typeId(),
                 QMetaType::QPoint);
    }
}

QUIBRON_TEST_MAIN(TestHostileSettings)
#include "tst_hostilesettings.moc"
