#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"
#include "tests/support/watchedtest.h"

#include "core/files/privatefilecopy.h"
#include "core/files/regularfile.h"
#include "core/fonts/fontfilelimits.h"
#include "core/render/chunkrenderer.h"
#include "core/render/fontcopycache.h"
#include "sampleview/sampleview.h"
#include "tests/support/temporaryfolder.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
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

// The private font copies alive in this process, where the system names them among the open
// descriptors: each is a memory file "quibron-font", or a temporary file "quibron-XXXXXX" where
// there is none. -1 where there is no such listing.
int liveFontCopies()
{
#ifdef Q_OS_LINUX
    int copies = 0;
    const QString temporary = PrivateFileCopy::temporaryFolder() + QStringLiteral("/quibron-");
    QDirIterator descriptors(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files);
    while (descriptors.hasNext()) {
        const QString target = QFileInfo(descriptors.next()).symLinkTarget();
        if (target.contains(QLatin1String("memfd:quibron-font")) || target.startsWith(temporary))
            ++copies;
    }
    return copies;
#else
    return -1;
#endif
}

// How the font file changes between two paints.
enum class Between
{
    Nothing,
    // The same bytes written again: only the change time moves.
    SameBytes,
    // Other bytes of the same length, with the old modification time put back.
    SameSizeOldTime,
    Grown,
    // Another file renamed over the path.
    RenamedOver,
    OtherFont,
};

} // namespace

Q_DECLARE_METATYPE(Between)

class TestPaintRaces : public WatchedTest
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fontChangesWhilePainted_data();
    void fontChangesWhilePainted();
    void copyKeepsWhatWasOpened_data();
    void copyKeepsWhatWasOpened();
    void copyKeptWhileFileUnchanged_data();
    void copyKeptWhileFileUnchanged();
    void copyOfRecentFileNotKept();
    void fileChangedWhileCopiedIsCopiedAgain();
    void sampleViewKeepsOneCopy();
};

void TestPaintRaces::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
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

    QUIBRON_TEMPORARY_FOLDER(folder);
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

    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("font.ttf"));
    const QByteArray regular = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    QVERIFY(writeFile(path, regular));

    std::unique_ptr<RegularFile> copy;
    {
        RegularFile source(path, RegularFile::Mode::Read);
        QVERIFY(source.isOpen());
        copy = PrivateFileCopy::make(source, FontFileLimits::maxFontData);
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

void TestPaintRaces::copyKeptWhileFileUnchanged_data()
{
    QTest::addColumn<Between>("between");
    QTest::addColumn<bool>("kept");

    QTest::newRow("unchanged") << Between::Nothing << true;
    QTest::newRow("same bytes written again") << Between::SameBytes << false;
    QTest::newRow("same size, old modification time") << Between::SameSizeOldTime << false;
    QTest::newRow("grown") << Between::Grown << false;
    QTest::newRow("other file renamed over it") << Between::RenamedOver << false;
    QTest::newRow("another font drawn") << Between::OtherFont << false;
}

// A copy is drawn again only while the file is the very one it was made from, unchanged.
void TestPaintRaces::copyKeptWhileFileUnchanged()
{
    QFETCH(Between, between);
    QFETCH(bool, kept);

    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("font.ttf"));
    const QString other = folder.filePath(QStringLiteral("other.ttf"));
    const QByteArray regular = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    QVERIFY(writeFile(path, regular));
    QVERIFY(writeFile(other, readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD))));

    // Kept at once: the change times below come within a tick of each other, so the test sets
    // apart what it changes itself.
    FontCopyCache cache(FontFileLimits::maxFontData, std::chrono::nanoseconds(0));
    std::shared_ptr<RegularFile> first;
    {
        RegularFile source(path, RegularFile::Mode::Read);
        QVERIFY(!cache.kept(source));
        first = cache.copy(source);
        QVERIFY(first->isOpen());
    }
    QCOMPARE(readFile(first->path()), regular);

    QString drawn = path;
    QByteArray expected = regular;
    const QDateTime modified = QFileInfo(path).lastModified();
    switch (between) {
    case Between::Nothing:
        break;
    case Between::SameBytes:
        // Past the coarsest tick of a Linux clock, so that the change time moves.
        QTest::qSleep(20);
        QVERIFY(rewrite(path, regular));
        break;
    case Between::SameSizeOldTime: {
        QTest::qSleep(20);
        expected = regular;
        expected[expected.size() - 1] = char(expected.at(expected.size() - 1) ^ 1);
        QVERIFY(rewrite(path, expected));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        break;
    }
    case Between::Grown:
        expected = regular + QByteArray(16, '\0');
        QVERIFY(rewrite(path, expected));
        break;
    case Between::RenamedOver:
        expected = readFile(other);
        QVERIFY(QFile::remove(path) && QFile::rename(other, path));
        break;
    case Between::OtherFont:
        drawn = other;
        expected = readFile(other);
        break;
    }

    RegularFile source(drawn, RegularFile::Mode::Read);
    QVERIFY(source.isOpen());
    const std::shared_ptr<RegularFile> again = cache.kept(source);
    QCOMPARE(again == first, kept);
    if (!kept) {
        QVERIFY(!again);
        const std::shared_ptr<RegularFile> fresh = cache.copy(source);
        QVERIFY(fresh->isOpen());
        QCOMPARE(readFile(fresh->path()), expected);
    }
}

// A file changed within the settling time is copied for every paint: its change time cannot
// yet tell a rewrite within the same tick from no change at all.
void TestPaintRaces::copyOfRecentFileNotKept()
{
    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("font.ttf"));
    QVERIFY(writeFile(path, readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF))));

    FontCopyCache cache(FontFileLimits::maxFontData, std::chrono::hours(24));
    RegularFile source(path, RegularFile::Mode::Read);
    QVERIFY(cache.copy(source)->isOpen());
    RegularFile again(path, RegularFile::Mode::Read);
    QVERIFY(!cache.kept(again));
}

// The identity that the open saw no longer holds when the copy ends: the file is copied again,
// at the size it has now, and that copy is kept.
void TestPaintRaces::fileChangedWhileCopiedIsCopiedAgain()
{
    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("font.ttf"));
    const QByteArray regular = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    QVERIFY(writeFile(path, regular));

    FontCopyCache cache(FontFileLimits::maxFontData, std::chrono::nanoseconds(0));
    RegularFile source(path, RegularFile::Mode::Read);
    QVERIFY(source.isOpen());
    const QByteArray grown = regular + QByteArrayLiteral("more");
    QVERIFY(rewrite(path, grown));
    const std::shared_ptr<RegularFile> copy = cache.copy(source);
    QVERIFY(copy->isOpen());
    QCOMPARE(readFile(copy->path()), grown);

    RegularFile reopened(path, RegularFile::Mode::Read);
    QCOMPARE(cache.kept(reopened), copy);
}

// The sample view holds one copy of the font it draws, whatever the number of paints, and none
// once the file it draws is gone. The installed fonts have stood still long enough to be kept.
void TestPaintRaces::sampleViewKeepsOneCopy()
{
    if (liveFontCopies() < 0)
        QSKIP("the process's open files cannot be listed here");
    const QString regular = QStringLiteral(QUIBRON_TEST_FONT_TTF);
    const QString bold = QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD);
    const int before = liveFontCopies();

    SampleView view;
    view.resize(400, 300);
    view.setPlainText(sampleText);
    QSignalSpy errors(&view, &SampleView::error);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const QString &font : {regular, bold, regular}) {
        view.setFontPath(font);
        for (int paint = 0; paint < 3; ++paint)
            view.viewport()->repaint();
        QCOMPARE(liveFontCopies(), before + 1);
    }
    QCOMPARE(errors.size(), 0);

    QUIBRON_TEMPORARY_FOLDER(folder);
    view.setFontPath(folder.filePath(QStringLiteral("gone.ttf")));
    view.viewport()->repaint();
    QCOMPARE(liveFontCopies(), before);
    QCOMPARE(errors.size(), ChunkRenderer::chunksOf(sampleText).size());
    QCOMPARE(errors.last().first().toString(),
             QString::fromLatin1(ChunkRenderer::gdCannotOpenFont));
}

QUIBRON_TEST_MAIN(TestPaintRaces)
#include "tst_paintraces.moc"
