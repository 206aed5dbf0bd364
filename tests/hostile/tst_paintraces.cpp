#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"
#include "tests/support/watchdog.h"

#include "core/files/regularfile.h"
#include "core/render/chunkrenderer.h"
#include "sampleview/sampleview.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

// Another program changes a font file while the sample view draws it: the view must neither
// crash nor hang, whatever it finds. Each case runs a bounded loop in a second thread while the
// GUI thread paints again and again.

namespace {

const QString sampleText = QStringLiteral("Quibron draws this, twice over");

enum class Change
{
    // Truncated and written again in place, as cp over it does.
    RewriteInPlace,
    // A named pipe, and then the font again, renamed over the file.
    SwapInPipe,
};

// Writes the bytes over the file in place: truncated first, then filled again.
bool rewrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Puts what stands at source in the file's place in one step, through a link renamed over it.
bool renameLinkOver(const std::filesystem::path &target, const std::filesystem::path &link,
                    const std::filesystem::path &path)
{
    std::error_code error;
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(target, link, error);
    if (error)
        return false;
    std::filesystem::rename(link, path, error);
    return !error;
}

} // namespace

class TestPaintRaces : public QObject
{
    Q_OBJECT

public:
    TestPaintRaces() : watchdog(std::chrono::seconds(120)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fontChangesWhilePainted_data();
    void fontChangesWhilePainted();
    void copyKeepsWhatWasOpened_data();
    void copyKeepsWhatWasOpened();

private:
    Watchdog watchdog;
};

void TestPaintRaces::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
}

void TestPaintRaces::init()
{
    watchdog.armForCurrentTest();
}

void TestPaintRaces::cleanup()
{
    watchdog.disarm();
}

void TestPaintRaces::fontChangesWhilePainted_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("rounds");

    QTest::newRow("rewritten in place") << int(Change::RewriteInPlace) << 3000;
#ifdef Q_OS_UNIX
    QTest::newRow("pipe renamed over it") << int(Change::SwapInPipe) << 20000;
#endif
}

void TestPaintRaces::fontChangesWhilePainted()
{
    QFETCH(int, change);
    QFETCH(int, rounds);
    if (Change(change) == Change::SwapInPipe && RegularFile::isPortableBuild())
        QSKIP(portableBuildBlocksOnSwappedPipe);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    const QString path = dir.filePath(QStringLiteral("font.ttf"));
    const QByteArray regular = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    const QByteArray bold = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD));
    QVERIFY(!regular.isEmpty() && !bold.isEmpty());
    QVERIFY(writeFile(path, regular));
    const QString fontCopy = dir.filePath(QStringLiteral("sans.ttf"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    if (Change(change) == Change::SwapInPipe) {
        QVERIFY(writeFile(fontCopy, regular));
        QVERIFY(makeFifo(pipe));
    }

    SampleView view;
    view.resize(640, 300);
    view.setFontPath(path);
    view.setPlainText(sampleText);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy errors(&view, &SampleView::error);

    std::atomic<bool> done{false};
    std::atomic<int> failedRounds{0};
    std::thread changer([&] {
        const std::filesystem::path target(QFile::encodeName(path).constData());
        const std::filesystem::path link(
            QFile::encodeName(path + QStringLiteral(".new")).constData());
        for (int round = 0; round < rounds; ++round) {
            bool changed = false;
            if (Change(change) == Change::RewriteInPlace) {
                changed = rewrite(path, round % 2 ? regular : bold);
            } else {
                const QString &next = round % 2 ? fontCopy : pipe;
                changed = renameLinkOver(QFile::encodeName(next).constData(), link, target);
            }
            if (!changed)
                ++failedRounds;
        }
        done = true;
    });

    const qsizetype chunks = ChunkRenderer::chunksOf(sampleText).size();
    int paints = 0;
    while (!done) {
        errors.clear();
        view.viewport()->repaint();
        ++paints;
        // A chunk that fails says so once; nothing else may come of it.
        if (errors.size() > chunks)
            break;
    }
    changer.join();
    QCOMPARE(failedRounds.load(), 0);
    QVERIFY2(errors.size() <= chunks, qPrintable(QString::number(errors.size())));
    qInfo("%d paints while the file changed %d times", paints, rounds);

    // Once the file holds a font again, it draws.
    QVERIFY(QFile::remove(path));
    QVERIFY(writeFile(path, regular));
    errors.clear();
    view.viewport()->repaint();
    QCOMPARE(errors.size(), 0);
}

void TestPaintRaces::copyKeepsWhatWasOpened_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("original rewritten") << QStringLiteral("rewrite");
    QTest::newRow("original truncated") << QStringLiteral("truncate");
    QTest::newRow("original removed") << QStringLiteral("remove");
#ifdef Q_OS_LINUX
    // The memory copy is sealed: not even a write through its own name changes it.
    QTest::newRow("copy written through its name") << QStringLiteral("write copy");
#endif
}

// The copy that GD reads holds the font as it was opened, whatever happens to the original.
void TestPaintRaces::copyKeepsWhatWasOpened()
{
    QFETCH(QString, change);
    if (change == QLatin1String("write copy") && RegularFile::isPortableBuild())
        QSKIP("the build with Qt alone makes the copy a temporary file, which its name reaches");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("font.ttf"));
    const QByteArray regular = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    QVERIFY(writeFile(path, regular));

    std::unique_ptr<RegularFile> copy;
    {
        RegularFile source(path, RegularFile::Mode::Read);
        QVERIFY(source.isOpen());
        copy = RegularFile::privateCopy(source, ChunkRenderer::maxFontData);
    }
    QVERIFY(copy->isOpen());
    QVERIFY(copy->path() != path);

    if (change == QLatin1String("rewrite")) {
        QVERIFY(rewrite(path, readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD))));
    } else if (change == QLatin1String("truncate")) {
        QVERIFY(rewrite(path, QByteArray()));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else {
        QFile writer(copy->path());
        if (writer.open(QIODevice::ReadWrite)) {
            writer.write("garbage");
            QVERIFY(!writer.flush());
        }
    }
    QCOMPARE(readFile(copy->path()), regular);

    // GD draws from it all the same.
    SampleView view;
    view.resize(400, 300);
    view.setFontPath(copy->path());
    view.setPlainText(QStringLiteral("Quibron"));
    QSignalSpy errors(&view, &SampleView::error);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.viewport()->repaint();
    QCOMPARE(errors.size(), 0);
}

QUIBRON_TEST_MAIN(TestPaintRaces)
#include "tst_paintraces.moc"
