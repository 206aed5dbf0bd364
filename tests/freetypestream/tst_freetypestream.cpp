#include "core/files/regularfile.h"
#include "core/internal/freetypestream.h"
#include "tests/support/testhome.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// 40 KiB in which every byte tells its offset apart from its neighbours'.
QByteArray patternBytes()
{
    QByteArray bytes(40 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// No bound on what a stream reads in all.
constexpr qint64 unlimited = std::numeric_limits<qint64>::max();

struct Read
{
    qint64 offset;
    qint64 count;
};

} // namespace

Q_DECLARE_METATYPE(QList<Read>)

class TestFreeTypeStream : public QObject
{
    Q_OBJECT

private slots:
    void readsGiveTheFileBytes_data();
    void readsGiveTheFileBytes();
    void seeksPastTheEndFail();
    void readsStopAtTheLimit();
};

void TestFreeTypeStream::readsGiveTheFileBytes_data()
{
    QTest::addColumn<QList<Read>>("reads");
    QTest::addColumn<qint64>("truncateTo");

    const qint64 block = 4096;
    QTest::newRow("small reads in one block")
        << QList<Read>{{0, 12}, {12, 16}, {4, 4}} << qint64(-1);
    QTest::newRow("block edges") << QList<Read>{{block - 1, 1}, {block, 1}, {block - 4, 8}}
                                 << qint64(-1);
    QTest::newRow("larger than a block") << QList<Read>{{100, 3 * block}, {0, 10}} << qint64(-1);
    // More blocks than are kept, then back to the first ones.
    QList<Read> many;
    for (qint64 at = 0; at < 10 * block; at += block)
        many.append({at + 5, 20});
    many.append({5, 20});
    many.append({block + 5, 20});
    QTest::newRow("blocks given up and read again") << many << qint64(-1);
    QTest::newRow("the last bytes")
        << QList<Read>{{40 * 1024 - 10, 10}, {40 * 1024 - 3, 100}} << qint64(-1);
    // Another program cut the file after it was opened: fewer bytes where it now ends, and none
    // past that, though the stream still has the size of the open.
    QTest::newRow("file cut short after the open")
        << QList<Read>{{0, 10}, {5 * block, 10}, {9 * block, 4 * block}} << qint64(5 * block + 4);
}

void TestFreeTypeStream::readsGiveTheFileBytes()
{
    QFETCH(QList<Read>, reads);
    QFETCH(qint64, truncateTo);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("pattern.ttf"));
    const QByteArray bytes = patternBytes();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // Another file of the same size with other bytes, read first through the block memory that
    // a scan shares between its files: nothing of it may show through.
    const QString otherPath = folder.filePath(QStringLiteral("other.ttf"));
    QByteArray otherBytes = bytes;
    for (char &byte : otherBytes)
        byte = char(~byte);
    {
        QFile file(otherPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(otherBytes) == otherBytes.size());
    }
    RegularFile file(path, RegularFile::Mode::Read);
    QVERIFY(file);
    if (truncateTo >= 0)
        QVERIFY(QFile::resize(path, truncateTo));

    const QByteArray now = truncateTo >= 0 ? bytes.left(truncateTo) : bytes;
    const auto readAll = [&](FreeTypeStream &stream, const QByteArray &content) {
        FT_Stream rec = stream.openArgs().stream;
        QCOMPARE(qint64(rec->size), qint64(bytes.size()));
        for (const Read &read : reads) {
            QByteArray got(read.count, '\0');
            const unsigned long length = rec->read(rec, static_cast<unsigned long>(read.offset),
                                                   reinterpret_cast<unsigned char *>(got.data()),
                                                   static_cast<unsigned long>(read.count));
            const QByteArray expected = content.mid(read.offset, read.count);
            QCOMPARE(qint64(length), qint64(expected.size()));
            QCOMPARE(got.left(qsizetype(length)), expected);
        }
    };
    {
        FreeTypeStream stream(file, unlimited);
        readAll(stream, now);
    }
    QByteArray shared;
    {
        RegularFile other(otherPath, RegularFile::Mode::Read);
        QVERIFY(other);
        FreeTypeStream stream(other, unlimited, &shared);
        readAll(stream, otherBytes);
    }
    FreeTypeStream stream(file, unlimited, &shared);
    readAll(stream, now);
}

void TestFreeTypeStream::seeksPastTheEndFail()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("f.ttf"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("0123456789") == 10);
    }
    RegularFile file(path, RegularFile::Mode::Read);
    QVERIFY(file);
    FreeTypeStream stream(file, unlimited);
    FT_Stream rec = stream.openArgs().stream;
    // A read of no bytes is FreeType's seek: 0 where the position exists.
    QCOMPARE(rec->read(rec, 0, nullptr, 0), 0ul);
    QCOMPARE(rec->read(rec, 10, nullptr, 0), 0ul);
    QVERIFY(rec->read(rec, 11, nullptr, 0) != 0);
}

// FreeType reads some tables whole, however long the file says they are: past the limit on what
// one stream reads, every read fails, and a read that would cross it reads nothing at all.
void TestFreeTypeStream::readsStopAtTheLimit()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("f.ttf"));
    const QByteArray bytes = patternBytes();
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    RegularFile file(path, RegularFile::Mode::Read);
    QVERIFY(file);
    // Three of the stream's 4 KiB blocks.
    FreeTypeStream stream(file, 3 * 4096);
    FT_Stream rec = stream.openArgs().stream;
    auto read = [rec](qint64 offset, qint64 count) {
        QByteArray got(count, '\0');
        return qint64(rec->read(rec, static_cast<unsigned long>(offset),
                                reinterpret_cast<unsigned char *>(got.data()),
                                static_cast<unsigned long>(count)));
    };
    // Larger than the limit: refused before anything is read, so the blocks below still fit.
    QCOMPARE(read(0, 3 * 4096 + 1), qint64(0));
    QCOMPARE(read(0, 10), qint64(10));
    QCOMPARE(read(8192, 10), qint64(10));
    QCOMPARE(read(16384, 10), qint64(10));
    // Blocks already read are still answered; a fourth block is not read.
    QCOMPARE(read(5, 10), qint64(10));
    QCOMPARE(read(24576, 10), qint64(0));
}

QUIBRON_TEST_GUILESS_MAIN(TestFreeTypeStream)
#include "tst_freetypestream.moc"
