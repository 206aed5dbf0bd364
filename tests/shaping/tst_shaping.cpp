#include "tests/support/fixtures.h"
#include "tests/support/imagecompare.h"
#include "tests/support/systemgd.h"
#include "tests/support/testhome.h"

#include "core/render/chunkrenderer.h"
#include "core/render/glyphcheck.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const QString dejaVuSans = QStringLiteral(QUIBRON_TEST_FONT_TTF);
const QString notoDevanagari =
    QStringLiteral(QUIBRON_TEST_NOTO_DIR "/NotoSansDevanagari-Regular.ttf");
const QString notoThai = QStringLiteral(QUIBRON_TEST_NOTO_DIR "/NotoSansThai-Regular.ttf");

// Drawings of one text that differ only by their rasteriser stay above this likeness; the
// same letters unjoined, reversed or with their marks beside them fall far below it.
constexpr double sameDrawing = 0.88;
constexpr double otherDrawing = 0.75;

#ifdef QUIBRON_SHAPING_GD
constexpr bool programShapes = true;
#else
constexpr bool programShapes = false;
#endif

// The TrueType font with one glyph's outline made unreadable: its count of contours far beyond
// the data that follows, which FreeType refuses to load. Null when the font has no such glyph.
QByteArray withBrokenGlyph(QByteArray ttf, int glyph)
{
    const auto *bytes = reinterpret_cast<const uchar *>(ttf.constData());
    quint32 head = 0, loca = 0, glyf = 0;
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables; ++i) {
        const uchar *entry = bytes + 12 + 16 * i;
        const QByteArray tag(reinterpret_cast<const char *>(entry), 4);
        const quint32 offset = qFromBigEndian<quint32>(entry + 8);
        if (tag == "head")
            head = offset;
        else if (tag == "loca")
            loca = offset;
        else if (tag == "glyf")
            glyf = offset;
    }
    if (!head || !loca || !glyf)
        return QByteArray();
    const bool longOffsets = qFromBigEndian<qint16>(bytes + head + 50) == 1;
    const auto offsetOf = [&](int g) {
        return longOffsets ? qFromBigEndian<quint32>(bytes + loca + 4 * g)
                           : quint32(qFromBigEndian<quint16>(bytes + loca + 2 * g)) * 2;
    };
    const quint32 start = offsetOf(glyph);
    if (offsetOf(glyph + 1) <= start)
        return QByteArray();
    qToBigEndian<qint16>(0x7ff0, ttf.data() + glyf + start);
    return ttf;
}

} // namespace

class TestShaping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleMatchesHarfBuzz_data();
    void sampleMatchesHarfBuzz();
    void systemGdMatchesOnlyUnshapedText_data();
    void systemGdMatchesOnlyUnshapedText();
    void glyphCheckLoadsTheGlyphsGdDraws();

private:
    // The glyphs that HarfBuzz shapes the text into, by index.
    QList<int> harfBuzzGlyphs(const QString &font, const QString &text);

    // HarfBuzz's drawing of the text in the font, at about the sample's size.
    QImage harfBuzzDrawing(const QString &font, const QString &text);

    QString hbView;
    QString hbShape;
    QTemporaryDir scratch;
};

void TestShaping::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES({dejaVuSans, notoDevanagari, notoThai});
    hbView = QStandardPaths::findExecutable(QStringLiteral("hb-view"));
    QVERIFY2(!hbView.isEmpty(), "hb-view is not installed (Debian package libharfbuzz-bin)");
    hbShape = QStandardPaths::findExecutable(QStringLiteral("hb-shape"));
    QVERIFY2(!hbShape.isEmpty(), "hb-shape is not installed (Debian package libharfbuzz-bin)");
    QVERIFY(scratch.isValid());
}

QImage TestShaping::harfBuzzDrawing(const QString &font, const QString &text)
{
    const QString output = scratch.filePath(QStringLiteral("harfbuzz.png"));
    QFile::remove(output);
    QProcess process;
    // 40 points at 96 dots per inch, the sample's size.
    process.start(hbView,
                  {QStringLiteral("--font-size=53"), QStringLiteral("--margin=4"),
                   QStringLiteral("--output-format=png"), QStringLiteral("--output-file=") + output,
                   QStringLiteral("--font-file=") + font, QStringLiteral("--text=") + text});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning().noquote() << "hb-view failed:" << process.readAllStandardError();
        return QImage();
    }
    return QImage(output);
}

// One line of each script, as its readers write it, in a font of a Debian package. Each text is
// one chunk, so that the sample's first line is the whole text.
static void addScriptRows()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shaped");

    // Nothing to shape: any GD draws it as HarfBuzz does.
    QTest::newRow("Latin, DejaVu Sans") << dejaVuSans << QStringLiteral("Quibron ok") << false;
    // Joined letters, right to left.
    QTest::newRow("Arabic, DejaVu Sans")
        << dejaVuSans << QStringLiteral("\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645")
        << true;
    // Right to left, with qamats, shin dot and holam on their letters.
    QTest::newRow("Hebrew with points, DejaVu Sans")
        << dejaVuSans << QStringLiteral("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD") << true;
    // The conjunct of sa, virama and ta; the i-matra before its consonant.
    QTest::newRow("Devanagari, Noto Sans Devanagari")
        << notoDevanagari << QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F")
        << true;
    // A tone mark over the nikhahit of sara am.
    QTest::newRow("Thai, Noto Sans Thai")
        << notoThai << QStringLiteral("\u0E19\u0E49\u0E33\u0E43\u0E08") << true;
}

void TestShaping::sampleMatchesHarfBuzz_data()
{
    addScriptRows();
}

// The sample's first line, drawn by the GD that the program links, looks as HarfBuzz draws the
// text: joined, in reading order, marks on their letters.
void TestShaping::sampleMatchesHarfBuzz()
{
    QFETCH(QString, font);
    QFETCH(QString, text);
    QFETCH(bool, shaped);

    const QStringList chunks = ChunkRenderer::chunksOf(text);
    QCOMPARE(chunks.size(), 1);
    ChunkRenderer renderer(font);
    const QImage sample = renderer.render(chunks.first());
    QVERIFY2(!sample.isNull(), qPrintable(renderer.errorString()));
    const QImage reference = harfBuzzDrawing(font, text);
    QVERIFY(!reference.isNull());

    const double likeness = inkLikeness(sample, reference);
    qInfo("likeness to HarfBuzz's drawing: %.3f", likeness);
    if (shaped && !programShapes)
        QSKIP("This build links the system's GD (QUIBRON_SYSTEM_GD), which does not shape");
    QVERIFY2(likeness >= sameDrawing, qPrintable(QString::number(likeness)));
}

void TestShaping::systemGdMatchesOnlyUnshapedText_data()
{
    addScriptRows();
}

// The system's GD, which lays text out one character after another, draws Latin as HarfBuzz
// does and every shaped script otherwise: the likeness tells the two apart.
void TestShaping::systemGdMatchesOnlyUnshapedText()
{
    QFETCH(QString, font);
    QFETCH(QString, text);
    QFETCH(bool, shaped);

    const SystemGd systemGd;
    if (!systemGd.isLoaded())
        QSKIP(qPrintable(systemGd.errorString()));
    QString error;
    const QByteArray png = systemGd.drawPng(QFile::encodeName(font), text.toUtf8(), &error);
    QVERIFY2(!png.isEmpty(), qPrintable(error));
    const QImage reference = harfBuzzDrawing(font, text);
    QVERIFY(!reference.isNull());

    const double likeness = inkLikeness(QImage::fromData(png), reference);
    qInfo("likeness to HarfBuzz's drawing: %.3f", likeness);
    if (shaped)
        QVERIFY2(likeness < otherDrawing, qPrintable(QString::number(likeness)));
    else
        QVERIFY2(likeness >= sameDrawing, qPrintable(QString::number(likeness)));
}

QList<int> TestShaping::harfBuzzGlyphs(const QString &font, const QString &text)
{
    QProcess process;
    process.start(hbShape, {QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
                            QStringLiteral("--no-clusters"), QStringLiteral("--font-file=") + font,
                            QStringLiteral("--text=") + text});
    QList<int> glyphs;
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return glyphs;
    // "[5365]", or "[1389|1365]" for two glyphs.
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    for (const QString &glyph : output.mid(1, output.size() - 2).split(QLatin1Char('|')))
        glyphs << glyph.toInt();
    return glyphs;
}

// Lam and alef make one ligature glyph in DejaVu Sans. With that glyph broken and both letters'
// own glyphs sound, the glyph check refuses the pair exactly where the GD that draws it takes
// the ligature, in GD's words, and refuses it before GD lays it out and loses its layout.
void TestShaping::glyphCheckLoadsTheGlyphsGdDraws()
{
    const QString lamAlef = QStringLiteral("\u0644\u0627");
    const QString lamSpaceAlef = QStringLiteral("\u0644 \u0627");
    const QList<int> ligature = harfBuzzGlyphs(dejaVuSans, lamAlef);
    QCOMPARE(ligature.size(), 1);
    QCOMPARE(harfBuzzGlyphs(dejaVuSans, lamSpaceAlef).size(), 3);

    QFile source(dejaVuSans);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray broken = withBrokenGlyph(source.readAll(), ligature.first());
    QVERIFY(!broken.isEmpty());
    const QString path = scratch.filePath(QStringLiteral("brokenligature.ttf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(broken) == broken.size());
    file.close();

    const QString expected = programShapes ? QStringLiteral("Problem loading glyph") : QString();
    GlyphCheck check(QFile::encodeName(path));
    QCOMPARE(check.failure(lamSpaceAlef, ChunkRenderer::baseResolution, ChunkRenderer::pointSize),
             QString());
    QCOMPARE(check.failure(lamAlef, ChunkRenderer::baseResolution, ChunkRenderer::pointSize),
             expected);

    ChunkRenderer apart(path);
    QVERIFY2(!apart.render(lamSpaceAlef).isNull(), qPrintable(apart.errorString()));
    ChunkRenderer together(path);
    const QImage drawn = together.render(lamAlef);
    QCOMPARE(drawn.isNull(), programShapes);
    QCOMPARE(together.errorString(), expected);
}

QUIBRON_TEST_GUILESS_MAIN(TestShaping)
#include "tst_shaping.moc"
