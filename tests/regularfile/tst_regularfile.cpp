#include "core/files/regularfile.h"

#include "core/files/privatefilecopy.h"
#include "tests/support/testfiles.h"
#include "tests/support/testhome.h"
#include "tests/support/watchedtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

namespace {

// What lies at the path that is opened.
enum class Entry
{
    RegularFile,
    Missing,
    Fifo,
    Folder,
    LinkToRegularFile,
    LinkToFifo,
    DanglingLink,
    MissingFolder,
    DevNull,
};

const QByteArray content("regular content\n");

// Makes the entry at dir/"entry" and returns its path; an empty path when the system cannot.
QString makeEntry(const QDir &dir, Entry entry)
{
    const QString path = dir.filePath(QStringLiteral("entry"));
    const QString target = dir.filePath(QStringLiteral("target"));
    switch (entry) {
    case Entry::RegularFile:
        return writeFile(path, content) ? path : QString();
    case Entry::Missing:
        return path;
    case Entry::Fifo:
        return makeFifo(path) ? path : QString();
    case Entry::Folder:
        return dir.mkdir(QStringLiteral("entry")) ? path : QString();
    case Entry::LinkToRegularFile:
        return writeFile(target, content) && QFile::link(target, path) ? path : QString();
    case Entry::LinkToFifo:
        return makeFifo(target) && QFile::link(target, path) ? path : QString();
    case Entry::DanglingLink:
        return QFile::link(target, path) ? path : QString();
    case Entry::MissingFolder:
        return dir.filePath(QStringLiteral("missing/entry"));
    case Entry::DevNull:
        return QFileInfo::exists(QStringLiteral("/dev/null")) ? QStringLiteral("/dev/null")
                                                              : QString();
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(RegularFile::Mode)
Q_DECLARE_METATYPE(RegularFile::Status)

// Under the watchdog: opening a pipe the wrong way blocks for good, and the watchdog then ends
// the run, naming the case.
class TestRegularFile : public WatchedTest
{
    Q_OBJECT

private slots:
    void open_data();
    void open();
    void readAt();
    void closesWithTheObject_data();
    void closesWithTheObject();
    void swappedForAFifoWhileOpened();
};

void TestRegularFile::open_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<RegularFile::Mode>("mode");
    QTest::addColumn<RegularFile::Status>("expected");

    using Mode = RegularFile::Mode;
    using Status = RegularFile::Status;
    QTest::newRow("read: regular file") << Entry::RegularFile << Mode::Read << Status::Open;
    QTest::newRow("read: link to a regular file")
        << Entry::LinkToRegularFile << Mode::Read << Status::Open;
    QTest::newRow("read: missing file") << Entry::Missing << Mode::Read << Status::CannotOpen;
    QTest::newRow("read: dangling link") << Entry::DanglingLink << Mode::Read << Status::CannotOpen;
    // No writer: opening it for reading the ordinary way waits for one for ever.
    QTest::newRow("read: FIFO") << Entry::Fifo << Mode::Read << Status::NotRegular;
    QTest::newRow("read: link to a FIFO") << Entry::LinkToFifo << Mode::Read << Status::NotRegular;
    QTest::newRow("read: folder") << Entry::Folder << Mode::Read << Status::NotRegular;
    // Reads as empty, where /dev/zero would give bytes without end: neither is a file.
    QTest::newRow("read: /dev/null") << Entry::DevNull << Mode::Read << Status::NotRegular;

    QTest::newRow("append: regular file")
        << Entry::RegularFile << Mode::AppendOrCreate << Status::Open;
    QTest::newRow("append: link to a regular file")
        << Entry::LinkToRegularFile << Mode::AppendOrCreate << Status::Open;
    QTest::newRow("append: missing file is created")
        << Entry::Missing << Mode::AppendOrCreate << Status::Open;
    QTest::newRow("append: in a missing folder")
        << Entry::MissingFolder << Mode::AppendOrCreate << Status::CannotOpen;
    // No reader: opening it for writing the ordinary way waits for one for ever.
    QTest::newRow("append: FIFO") << Entry::Fifo << Mode::AppendOrCreate << Status::NotRegular;
    QTest::newRow("append: link to a FIFO")
        << Entry::LinkToFifo << Mode::AppendOrCreate << Status::NotRegular;
    QTest::newRow("append: folder") << Entry::Folder << Mode::AppendOrCreate << Status::NotRegular;
}

void TestRegularFile::open()
{
    QFETCH(Entry, entry);
    QFETCH(RegularFile::Mode, mode);
    QFETCH(RegularFile::Status, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeEntry(QDir(dir.path()), entry);
    if (path.isEmpty())
        QSKIP("this system cannot make such an entry");
    const QByteArray before = QFileInfo(path).isFile() ? readFile(path) : QByteArray();

    RegularFile file(path, mode);
    QCOMPARE(file.status(), expected);
    QCOMPARE(file.isOpen(), expected == RegularFile::Status::Open);
    QCOMPARE(file.path(), path);

    if (expected != RegularFile::Status::Open) {
        QCOMPARE(file.size(), qint64(-1));
        QCOMPARE(file.handle(), -1);
        QVERIFY(!file.file().isOpen());
        QVERIFY(!file.errorString().isEmpty());
        if (expected == RegularFile::Status::CannotOpen && !RegularFile::isPortableBuild()) {
            // The system's reason, so that a message can tell a vanished file from the rest.
            QCOMPARE(file.systemError(), ENOENT);
            QCOMPARE(file.errorString(), qt_error_string(ENOENT));
        }
        return;
    }

    QVERIFY(file.errorString().isEmpty());
    QCOMPARE(file.systemError(), 0);
    QVERIFY(file.handle() >= 0);
#ifdef Q_OS_UNIX
    // Opened without blocking; a descriptor handed out blocks, as other code expects.
    QCOMPARE(::fcntl(file.handle(), F_GETFL) & O_NONBLOCK, 0);
#endif
    QCOMPARE(file.size(), qint64(before.size()));
    if (mode == RegularFile::Mode::Read) {
        QCOMPARE(file.file().openMode(), QIODevice::ReadOnly);
        QCOMPARE(file.file().readAll(), content);
        return;
    }
    QVERIFY(file.file().openMode() & QIODevice::Append);
    QCOMPARE(file.file().write("appended\n"), qint64(9));
    QVERIFY(file.file().flush());
    QCOMPARE(readFile(path), before + "appended\n");
    // Through a link, the link's target gets the bytes and the link stays a link.
    if (entry == Entry::LinkToRegularFile)
        QVERIFY(QFileInfo(path).isSymLink());
}

void TestRegularFile::readAt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeEntry(QDir(dir.path()), Entry::RegularFile);
    RegularFile file(path, RegularFile::Mode::Read);
    QVERIFY(file.isOpen());

    char buffer[32] = {};
    QCOMPARE(file.readAt(8, buffer, 7), qint64(7));
    QCOMPARE(QByteArray(buffer, 7), QByteArray("content"));
    // Short at the end, nothing past it, and a refusal for a place before the start.
    QCOMPARE(file.readAt(content.size() - 3, buffer, sizeof buffer), qint64(3));
    QCOMPARE(QByteArray(buffer, 3), content.right(3));
    QCOMPARE(file.readAt(content.size() + 10, buffer, sizeof buffer), qint64(0));
    QCOMPARE(file.readAt(-1, buffer, 1), qint64(-1));
    QCOMPARE(file.readAt(0, buffer, 0), qint64(0));

    RegularFile missing(dir.filePath(QStringLiteral("missing")), RegularFile::Mode::Read);
    QCOMPARE(missing.readAt(0, buffer, 1), qint64(-1));
}

void TestRegularFile::closesWithTheObject_data()
{
    QTest::addColumn<RegularFile::Mode>("mode");
    QTest::addColumn<bool>("throughFile");
    QTest::addColumn<bool>("copy");

    QTest::newRow("read through readAt") << RegularFile::Mode::Read << false << false;
    QTest::newRow("read through file()") << RegularFile::Mode::Read << true << false;
    QTest::newRow("append through file()") << RegularFile::Mode::AppendOrCreate << true << false;
    QTest::newRow("private copy through readAt") << RegularFile::Mode::Read << false << true;
    QTest::newRow("private copy through file()") << RegularFile::Mode::Read << true << true;
}

// The descriptor is closed once, when the object goes, whether or not file() was asked for, and
// what was written through file() reaches the file before it closes.
void TestRegularFile::closesWithTheObject()
{
    QFETCH(RegularFile::Mode, mode);
    QFETCH(bool, throughFile);
    QFETCH(bool, copy);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeEntry(QDir(dir.path()), Entry::RegularFile);
    int handle = -1;
    {
        auto source = std::make_unique<RegularFile>(path, mode);
        QVERIFY(source->isOpen());
        std::unique_ptr<RegularFile> file =
            copy ? std::unique_ptr<RegularFile>(PrivateFileCopy::make(*source, 1 << 20))
                 : std::move(source);
        QVERIFY(file->isOpen());
        handle = file->handle();
        QVERIFY(handle >= 0);
        char first[7] = {};
        QCOMPARE(file->readAt(0, first, sizeof first), mode == RegularFile::Mode::Read ? 7 : -1);
        if (throughFile && mode == RegularFile::Mode::Read) {
            // The same open file; a read through it after readAt seeks first.
            QCOMPARE(file->file().handle(), handle);
            QVERIFY(file->file().seek(0));
            QCOMPARE(file->file().readAll(), content);
        } else if (throughFile) {
            // Left in the QFile's buffer: the object's end must write it.
            QCOMPARE(file->file().write("appended\n"), qint64(9));
        }
    }
    QCOMPARE(readFile(path),
             mode == RegularFile::Mode::Read ? content : content + QByteArray("appended\n"));
#ifdef Q_OS_UNIX
    errno = 0;
    QCOMPARE(::fcntl(handle, F_GETFD), -1);
    QCOMPARE(errno, EBADF);
#endif
}

// Another program renames a pipe and a regular file over the path in turn while it is opened:
// every open either gives the regular file's bytes or is refused, and none of them waits. A
// check made on the path before a second open would let the pipe through now and then.
void TestRegularFile::swappedForAFifoWhileOpened()
{
    if (RegularFile::isPortableBuild())
        QSKIP(portableBuildBlocksOnSwappedPipe);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("font.ttf"));
    const QString fifo = dir.filePath(QStringLiteral("next-fifo"));
    const QString regular = dir.filePath(QStringLiteral("next-file"));
    QVERIFY(writeFile(path, content));
    if (!makeFifo(fifo))
        QSKIP("this system has no named pipes");
    QFile::remove(fifo);

    constexpr int rounds = 2000;
    std::atomic<bool> swapping{true};
    std::atomic<bool> swapFailed{false};
    std::thread swapper([&] {
        for (int round = 0; round < rounds && !swapFailed; ++round) {
            // rename replaces the path in one step: it always names one or the other.
            const bool ok = makeFifo(fifo) &&
                            std::rename(QFile::encodeName(fifo).constData(),
                                        QFile::encodeName(path).constData()) == 0 &&
                            writeFile(regular, content) &&
                            std::rename(QFile::encodeName(regular).constData(),
                                        QFile::encodeName(path).constData()) == 0;
            if (!ok)
                swapFailed = true;
        }
        swapping = false;
    });

    bool wrongBytes = false;
    bool cannotOpen = false;
    do {
        RegularFile file(path, RegularFile::Mode::Read);
        if (file.status() == RegularFile::Status::CannotOpen)
            cannotOpen = true;
        if (file.isOpen() && file.file().readAll() != content)
            wrongBytes = true;
    } while (swapping);
    swapper.join();

    QVERIFY(!swapFailed);
    QVERIFY2(!wrongBytes, "an open gave something that is not the regular file");
    QVERIFY2(!cannotOpen, "an open failed while the path always named a file");
}

QUIBRON_TEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
