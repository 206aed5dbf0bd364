#include "core/fonts/fontfilelimits.h"
#include "tests/support/testhome.h"

#include <QTest>

class TestFontFileLimits : public QObject
{
    Q_OBJECT

private slots:
    void oversizedType1_data();
    void oversizedType1();
    void overlongFirstSegment_data();
    void overlongFirstSegment();
};

void TestFontFileLimits::oversizedType1_data()
{
    QTest::addColumn<QByteArray>("firstBytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("type1");
    QTest::addColumn<bool>("oversized");

    const qint64 bound = FontFileLimits::maxType1Size;
    const QByteArray pfa("%!PS-AdobeFont-1.0: Foo 001\n");
    const QByteArray pfb("\x80\x01\x10\x00\x00\x00%!PS-AdobeFont-1.0", 24);
    QTest::newRow("PFA of a real size") << pfa << qint64(170000) << true << false;
    QTest::newRow("PFA at the bound") << pfa << bound << true << false;
    QTest::newRow("PFA past the bound") << pfa << bound + 1 << true << true;
    QTest::newRow("sparse 4 GiB PFA") << pfa << (qint64(4) << 30) << true << true;
    QTest::newRow("FontType1 header")
        << QByteArray("%!FontType1-1.0: Foo") << bound + 1 << true << true;
    QTest::newRow("PFB past the bound") << pfb << bound + 1 << true << true;
    // Large files of other kinds are not Type 1 fonts, whatever their suffix says.
    QTest::newRow("TrueType") << QByteArray("\x00\x01\x00\x00\x00\x10", 6) << bound + 1 << false
                              << false;
    QTest::newRow("PostScript document")
        << QByteArray("%!PS-Adobe-3.0\n") << bound + 1 << false << false;
    QTest::newRow("PFB binary segment first")
        << QByteArray("\x80\x02\x10\x00", 4) << bound + 1 << false << false;
    QTest::newRow("header cut short") << QByteArray("%!PS-Adobe") << bound + 1 << false << false;
    QTest::newRow("empty") << QByteArray() << bound + 1 << false << false;
}

void TestFontFileLimits::oversizedType1()
{
    QFETCH(QByteArray, firstBytes);
    QFETCH(qint64, size);
    QFETCH(bool, type1);
    QFETCH(bool, oversized);

    // The signature length is all that a caller reads to tell.
    QCOMPARE(FontFileLimits::isType1(firstBytes.left(FontFileLimits::type1SignatureLength)), type1);
    QCOMPARE(FontFileLimits::isType1(firstBytes), type1);
    QCOMPARE(FontFileLimits::isOversizedType1(firstBytes, size), oversized);
}

void TestFontFileLimits::overlongFirstSegment_data()
{
    QTest::addColumn<QByteArray>("firstBytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("overlong");

    // A first segment of 0x1000 bytes after its header of six.
    const QByteArray pfb("\x80\x01\x00\x10\x00\x00%!PS-AdobeFont-1.0", 24);
    QTest::newRow("segment fills the file") << pfb << qint64(0x1006) << false;
    QTest::newRow("segment within the file") << pfb << qint64(100000) << false;
    QTest::newRow("segment one byte past the end") << pfb << qint64(0x1005) << true;
    QTest::newRow("4 GiB claimed by a small file")
        << QByteArray("\x80\x01\xff\xff\xff\xff", 6) << qint64(156) << true;
    QTest::newRow("4 GiB claimed by a sparse file that holds them")
        << QByteArray("\x80\x01\xff\xff\xff\xff", 6) << qint64(0xffffffff) + 6 << false;
    QTest::newRow("length cut short") << QByteArray("\x80\x01\xff\xff", 4) << qint64(4) << false;
    // Only the first segment is reserved whole; FreeType checks the later ones as it skips them.
    QTest::newRow("binary segment first")
        << QByteArray("\x80\x02\xff\xff\xff\xff", 6) << qint64(156) << false;
    QTest::newRow("PFA") << QByteArray("%!PS-AdobeFont-1.0") << qint64(18) << false;
    QTest::newRow("empty") << QByteArray() << qint64(0) << false;
}

void TestFontFileLimits::overlongFirstSegment()
{
    QFETCH(QByteArray, firstBytes);
    QFETCH(qint64, size);
    QFETCH(bool, overlong);

    QCOMPARE(FontFileLimits::hasOverlongFirstSegment(
                 firstBytes.left(FontFileLimits::segmentHeaderLength), size),
             overlong);
}

QUIBRON_TEST_GUILESS_MAIN(TestFontFileLimits)
#include "tst_fontfilelimits.moc"
