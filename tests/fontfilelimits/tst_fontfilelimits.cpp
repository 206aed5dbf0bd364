/*
 * Feeds hand-made first bytes and made-up file sizes to FontFileLimits and compares its answers,
 * without opening a font file. One pair of functions covers the verdict on format and size; the
 * other covers the narrower question whether a PFB's first segment claims more bytes than the file
 * holds. Each _data function fills a table that the test of the same name runs through row by row.
 * Sizes are passed as plain numbers, so a 4 GiB file costs nothing here.
 */
#include "core/fonts/fontfilelimits.h"
#include "tests/support/testhome.h"

#include <QTest>

using Verdict = FontFileLimits::Verdict;
// addColumn() and QFETCH handle a column through its QMetaType, so the enum is declared to it. The
// macro has to stand at global scope, outside any class or namespace.
Q_DECLARE_METATYPE(FontFileLimits::Verdict)

class TestFontFileLimits : public QObject
{
    Q_OBJECT

private slots:
    void verdictFromFirstBytes_data();
    void verdictFromFirstBytes();
    void overlongFirstSegment_data();
    void overlongFirstSegment();
};

void TestFontFileLimits::verdictFromFirstBytes_data()
{
    QTest::addColumn<QByteArray>("firstBytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Verdict>("verdict");

    // The bound is inclusive: a Type 1 file of exactly this size is accepted, one byte more is too
    // large.
    const qint64 bound = FontFileLimits::maxType1Size;
    // The cast comes before the shift, as 4294967296 does not fit a 32-bit int.
    const qint64 fourGiB = qint64(4) << 30;
    const QByteArray pfa("%!PS-AdobeFont-1.0: Foo 001\n");
    // Six header bytes and 18 of text make 24. The length is given because the header holds zero
    // bytes, at which the constructor would otherwise stop. Its last four bytes are the segment's
    // length, lowest byte first: 16 here.
    const QByteArray pfb("\x80\x01\x10\x00\x00\x00%!PS-AdobeFont-1.0", 24);
    QTest::newRow("PFA of a real size") << pfa << qint64(170000) << Verdict::Accepted;
    QTest::newRow("PFA at the bound") << pfa << bound << Verdict::Accepted;
    QTest::newRow("PFA past the bound") << pfa << bound + 1 << Verdict::OversizedType1;
    QTest::newRow("sparse 4 GiB PFA") << pfa << fourGiB << Verdict::OversizedType1;
    QTest::newRow("FontType1 header")
        << QByteArray("%!FontType1-1.0: Foo") << bound + 1 << Verdict::OversizedType1;
    QTest::newRow("PFB past the bound") << pfb << bound + 1 << Verdict::OversizedType1;
    QTest::newRow("PFB of a real size") << pfb << qint64(150000) << Verdict::Accepted;
    // FreeType would reserve what the first segment claims before it finds the bytes missing.
    QTest::newRow("PFB whose first segment claims 4 GiB")
        << QByteArray("\x80\x01\xff\xff\xff\xff%!PS-Adobe", 16) << qint64(156)
        << Verdict::UnknownFormat;
    // The sfnt formats, of any size: FreeType reads only the tables it needs from them.
    QTest::newRow("TrueType 1.0") << QByteArray("\x00\x01\x00\x00\x00\x10", 6) << fourGiB
                                  << Verdict::Accepted;
    // Without a length the constructor stops at the first zero byte, so this row holds just the
    // four bytes of the tag. The OTTO, typ1 and ttcf rows work the same way.
    QTest::newRow("Apple TrueType")
        << QByteArray("true\x00\x10") << qint64(1000) << Verdict::Accepted;
    QTest::newRow("OpenType CFF") << QByteArray("OTTO\x00\x0a") << qint64(1000)
                                  << Verdict::Accepted;
    QTest::newRow("Type 1 in an sfnt")
        << QByteArray("typ1\x00\x0a") << qint64(1000) << Verdict::Accepted;
    QTest::newRow("collection") << QByteArray("ttcf\x00\x01\x00\x00") << qint64(1000)
                                << Verdict::Accepted;
    // Formats that FreeType knows but the suffixes do not stand for, some of which it reads
    // whole or inflates.
    QTest::newRow("Type 42") << QByteArray("%!PS-TrueTypeFont-1.0") << fourGiB
                             << Verdict::UnknownFormat;
    QTest::newRow("FontType42") << QByteArray("%!FontType42") << qint64(1000)
                                << Verdict::UnknownFormat;
    QTest::newRow("CID-keyed font")
        << QByteArray("%!PS-Adobe-3.0 Resource-CIDFont") << fourGiB << Verdict::UnknownFormat;
    QTest::newRow("gzip (a compressed PCF)")
        << QByteArray("\x1f\x8b\x08\x00", 4) << qint64(1000) << Verdict::UnknownFormat;
    // The literal is split because "f" and "c" are hex digits and would be read as part of the
    // \x01 escape.
    QTest::newRow("PCF") << QByteArray("\x01"
                                       "fcp",
                                       4)
                         << qint64(1000) << Verdict::UnknownFormat;
    QTest::newRow("WOFF") << QByteArray("wOFF\x00\x01\x00\x00", 8) << qint64(1000)
                          << Verdict::UnknownFormat;
    // Past the bound and still not OversizedType1: the size counts only once the header is known
    // as Type 1.
    QTest::newRow("PostScript document")
        << QByteArray("%!PS-Adobe-3.0\n") << bound + 1 << Verdict::UnknownFormat;
    QTest::newRow("PFB binary segment first")
        << QByteArray("\x80\x02\x10\x00", 4) << bound + 1 << Verdict::UnknownFormat;
    // A plain PostScript document, as above, begins with these ten bytes too, so they do not
    // settle the format.
    QTest::newRow("header cut short")
        << QByteArray("%!PS-Adobe") << qint64(10) << Verdict::UnknownFormat;
    QTest::newRow("sfnt tag cut short")
        << QByteArray("\x00\x01\x00", 3) << qint64(3) << Verdict::UnknownFormat;
    QTest::newRow("empty") << QByteArray() << qint64(0) << Verdict::UnknownFormat;
}

void TestFontFileLimits::verdictFromFirstBytes()
{
    QFETCH(QByteArray, firstBytes);
    QFETCH(qint64, size);
    QFETCH(Verdict, verdict);

    // The signature length is all that a caller reads to tell.
    QCOMPARE(FontFileLimits::verdict(firstBytes.left(FontFileLimits::signatureLength), size),
             verdict);
    // The whole bytes must give the same verdict as the shortened ones, so nothing after the
    // signature may change it.
    QCOMPARE(FontFileLimits::verdict(firstBytes, size), verdict);
}

void TestFontFileLimits::overlongFirstSegment_data()
{
    QTest::addColumn<QByteArray>("firstBytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("overlong");

    // A first segment of 0x1000 bytes after its header of six.
    const QByteArray pfb("\x80\x01\x00\x10\x00\x00%!PS-AdobeFont-1.0", 24);
    // 0x1000 bytes and the header of six end exactly at 0x1006, which still fits; at 0x1005 the
    // last byte is missing.
    QTest::newRow("segment fills the file") << pfb << qint64(0x1006) << false;
    QTest::newRow("segment within the file") << pfb << qint64(100000) << false;
    QTest::newRow("segment one byte past the end") << pfb << qint64(0x1005) << true;
    QTest::newRow("4 GiB claimed by a small file")
        << QByteArray("\x80\x01\xff\xff\xff\xff", 6) << qint64(156) << true;
    // The cast comes before the addition: in 32 bits 0xffffffff + 6 would wrap round to 5.
    QTest::newRow("4 GiB claimed by a sparse file that holds them")
        << QByteArray("\x80\x01\xff\xff\xff\xff", 6) << qint64(0xffffffff) + 6 << false;
    // Two of the four length bytes are missing, so there is no claim to hold against the size.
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
