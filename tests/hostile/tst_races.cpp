#include "core/application/applicationidentity.h"
#include "core/files/regularfile.h"
#include "tests/support/fixtures.h"
#include "tests/support/installfixture.h"
#include "tests/support/testhome.h"
#include "tests/support/watchedtest.h"

#include "fontlist/fontlistwidget.h"
#include "mainwindow/mainwindow.h"
#include "tests/support/listrows.h"
#include "tests/support/testfiles.h"
#include "trace/trace.h"

#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// How another program changes the font file underneath.
enum class Change
{
    // Truncated and written again in place, as cp does; two fonts of different sizes take turns.
    RewrittenInPlace,
    // A FIFO and a font take turns under the file's name, each renamed over the other.
    FifoRenamedOver,
};

// Changes one file for a fixed number of rounds on a thread of its own, while the GUI thread
// lists or installs it. Ends with a whole font under the name.
class FileChanger
{
public:
    FileChanger(const QString &path, Change change, int rounds)
        : path(path), change(change),
          rounds(rounds), fonts{readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF)),
                                readFile(QStringLiteral(QUIBRON_TEST_FONT_PFB))},
          thread([this] { run(); })
    {
    }
    ~FileChanger()
    {
        stopping = true;
        thread.join();
    }
    FileChanger(const FileChanger &) = delete;
    FileChanger &operator=(const FileChanger &) = delete;

    bool isRunning() const { return !finished; }
    bool failed() const { return failure; }

private:
    void run()
    {
        const QString fifo = path + QStringLiteral(".swap-fifo");
        const QString font = path + QStringLiteral(".swap-font");
        for (int round = 0; round < rounds && !stopping && !failure; ++round) {
            const QByteArray &bytes = fonts[round % 2];
            if (change == Change::RewrittenInPlace) {
                failure = !writeFile(path, bytes);
                continue;
            }
            failure = !makeFifo(fifo) || !rename(fifo, path) || !writeFile(font, bytes) ||
                      !rename(font, path);
        }
        if (change == Change::RewrittenInPlace)
            failure = failure || !writeFile(path, fonts[0]);
        else
            failure = failure || !writeFile(font, fonts[0]) || !rename(font, path);
        finished = true;
    }

    static bool rename(const QString &from, const QString &to)
    {
        // QFile::rename will not replace an existing file; std::rename does, in one step.
        return std::rename(QFile::encodeName(from).constData(),
                           QFile::encodeName(to).constData()) == 0;
    }

    const QString path;
    const Change change;
    const int rounds;
    const QByteArray fonts[2];
    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> failure{false};
    // Started last, once everything it reads exists.
    std::thread thread;
};

// Enough rounds that the unprotected program failed within each run, yet a run takes about a
// second or two.
constexpr int rounds = 1500;

// The rows of a case that runs under each change.
void addChangeRows()
{
    QTest::addColumn<int>("change");
    QTest::newRow("rewritten in place") << int(Change::RewrittenInPlace);
    QTest::newRow("FIFO renamed over") << int(Change::FifoRenamedOver);
}

// The build with Qt alone looks at a path before it opens it, and blocks on a pipe put there in
// between.
bool blocksInPortableBuild(int change)
{
    return Change(change) == Change::FifoRenamedOver && RegularFile::isPortableBuild();
}

} // namespace

class TestRaces : public WatchedTest
{
    Q_OBJECT

public:
    TestRaces() : WatchedTest(Settings::ClearedForEachCase) {}

private slots:
    void initTestCase();

    void fillSurvivesChangingFile_data();
    void fillSurvivesChangingFile();
    void installSurvivesChangingSource_data();
    void installSurvivesChangingSource();
};

void TestRaces::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    setApplicationIdentity();
    qunsetenv("SystemRoot");
    {
        // Hundreds of fills and installs would flood the output with their lines.
        Trace::Settings settings = traceState().settings();
        settings.tracestatus = QStringLiteral("off");
        traceState().setSettings(settings);
    }
    if (!makeFifo(QDir::temp().filePath(QStringLiteral("quibron-races-probe"))))
        QSKIP("This platform has no named pipes, which the changes need");
    QFile::remove(QDir::temp().filePath(QStringLiteral("quibron-races-probe")));
}

void TestRaces::fillSurvivesChangingFile_data()
{
    addChangeRows();
}

// Without a mapping and with one open per file, a file that changes while it is read is at worst
// listed as unreadable: no SIGBUS, no open() that waits for a writer.
void TestRaces::fillSurvivesChangingFile()
{
    QFETCH(int, change);
    if (blocksInPortableBuild(change))
        QSKIP(portableBuildBlocksOnSwappedPipe);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("f.ttf");
    const QString path = QDir::toNativeSeparators(folder.filePath(name));
    QVERIFY(writeFile(path, readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF))));

    FontListWidget list;
    int fills = 0;
    {
        const FileChanger changer(path, Change(change), rounds);
        while (changer.isRunning()) {
            list.fill(folder.path());
            ++fills;
            QCOMPARE(list.count(), 1);
            // A FIFO under the name at the moment of the listing is no entry at all.
            const QListWidgetItem *item = list.item(0);
            if (item->data(FontListWidget::FontPathRole).toString().isEmpty())
                continue;
            QCOMPARE(item->data(FontListWidget::FontPathRole).toString(), path);
            QCOMPARE(item->toolTip(), name);
        }
        QVERIFY(!changer.failed());
    }
    // Once the file holds still, it is read again as it is.
    list.fill(folder.path());
    QCOMPARE(list.item(0)->text(), QStringLiteral("DejaVu Sans->Book"));
    qInfo("%d fills", fills);
}

void TestRaces::installSurvivesChangingSource_data()
{
    addChangeRows();
}

// Each install either copies the file or says why not, leaving nothing behind; none waits.
void TestRaces::installSurvivesChangingSource()
{
    QFETCH(int, change);
    if (blocksInPortableBuild(change))
        QSKIP(portableBuildBlocksOnSwappedPipe);

    InstallFixture fixture(InstallFixture::UserFonts);
    QVERIFY(fixture.isValid());
    const QString fonts = fixture.fonts();
    const QString name = QStringLiteral("f.ttf");
    const QString sourceFile = fixture.sourceFont(name);
    const QString installedFile = fixture.font(name);
    QVERIFY(writeFile(sourceFile, readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF))));

    MainWindow &window = fixture.open(fixture.source());
    QVERIFY(selectFile(fixture.customListWidget(), name));
    auto *dialog = fixture.errorDialog();
    QVERIFY(dialog);

    int installed = 0;
    int refused = 0;
    {
        const FileChanger changer(QDir::toNativeSeparators(sourceFile), Change(change), rounds);
        while (changer.isRunning()) {
            // Closed as the user would, so that a repeated message shows again.
            dialog->reject();
            window.installFont();
            const QStringList left = QDir(fonts).entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
            if (left.isEmpty()) {
                // Refused: the user is told.
                QVERIFY(dialog->isVisible());
                ++refused;
            } else {
                // Copied whole or not at all: only the font itself, never a temporary or a pipe.
                QCOMPARE(left, QStringList{name});
                QVERIFY(QFileInfo(installedFile).isFile());
                QVERIFY(QFile::remove(installedFile));
                ++installed;
            }
        }
        QVERIFY(!changer.failed());
    }
    qInfo("%d installed, %d refused", installed, refused);
}

QUIBRON_TEST_MAIN(TestRaces)
#include "tst_races.moc"
