#include "core/render/chunkrenderer.h"
#include "images/imagedir.h"
#include "sampleview/sampleview.h"
#include "tests/support/fixtures.h"
#include "tests/support/imagecompare.h"
#include "tests/support/shownsampleview.h"
#include "tests/support/testhome.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Runs with QT_SCALE_FACTOR=2 (see CMakeLists.txt): every widget has two device pixels to the
// logical pixel.

namespace {

constexpr qreal ratio = 2.0;
const QSize mascotSize(200, 230);

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The smallest rectangle holding every dark pixel, in the image's own pixels.
QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Device pixels, whatever ratio the image carries.
QImage devicePixels(const QImage &image)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(1.0);
    return pixels;
}

// Blending the mascot's edges into a pixmap or into an image may round differently.
constexpr int blendTolerance = 2;

} // namespace

class TestSampleViewHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chunkAtRatio_data();
    void chunkAtRatio();
    void viewDrawsChunksAtItsRatio();
    void mascotAtTwiceTheSize();
};

void TestSampleViewHiDpi::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    SampleView probe;
    QCOMPARE(probe.devicePixelRatioF(), ratio);
}

void TestSampleViewHiDpi::chunkAtRatio_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("chunk");

    QTest::newRow("TrueType") << QStringLiteral(QUIBRON_TEST_FONT_TTF)
                              << QStringLiteral("Quibron Ag");
    QTest::newRow("Type 1") << QStringLiteral(QUIBRON_TEST_FONT_PFB) << QStringLiteral("Hello");
}

// GD draws at twice its resolution: twice the pixels for the same logical size, so the edges are
// GD's own at that size and not every pixel of the ordinary image doubled.
void TestSampleViewHiDpi::chunkAtRatio()
{
    QFETCH(QString, font);
    QFETCH(QString, chunk);

    ChunkRenderer ordinary(font);
    const QImage single = ordinary.render(chunk);
    ChunkRenderer doubled(font, ratio);
    const QImage twice = doubled.render(chunk);
    QVERIFY2(!single.isNull() && !twice.isNull(), qPrintable(doubled.errorString()));

    QCOMPARE(single.devicePixelRatio(), 1.0);
    QCOMPARE(twice.devicePixelRatio(), ratio);
    const QSizeF logical = twice.deviceIndependentSize();
    QVERIFY2(std::abs(logical.width() - single.width()) <= 2 &&
                 std::abs(logical.height() - single.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2 logical against %3 x %4")
                            .arg(logical.width())
                            .arg(logical.height())
                            .arg(single.width())
                            .arg(single.height())));

    // Where the ordinary image only doubled its pixels, every aligned 2 x 2 block would be of one
    // colour.
    const QImage pixels = devicePixels(twice);
    int mixedBlocks = 0;
    for (int y = 0; y + 1 < pixels.height(); y += 2) {
        for (int x = 0; x + 1 < pixels.width(); x += 2) {
            const QRgb p = pixels.pixel(x, y);
            if (pixels.pixel(x + 1, y) != p || pixels.pixel(x, y + 1) != p ||
                pixels.pixel(x + 1, y + 1) != p)
                ++mixedBlocks;
        }
    }
    QVERIFY2(mixedBlocks > 20, qPrintable(QString::number(mixedBlocks)));
}

// The view hands its own ratio to the renderer and puts each chunk pixel for pixel at its
// logical place.
void TestSampleViewHiDpi::viewDrawsChunksAtItsRatio()
{
    const QString font = QStringLiteral(QUIBRON_TEST_FONT_TTF);
    const QString text = QStringLiteral("ABCDEFGHIJKLM");
    const auto view = shownView(font, text);
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QPixmap grabbed = view->viewport()->grab();
    QCOMPARE(errors.count(), 0);
    QCOMPARE(grabbed.devicePixelRatio(), ratio);
    const QImage shown = devicePixels(grabbed.toImage());
    QCOMPARE(shown.size(), view->viewport()->size() * 2);

    ChunkRenderer renderer(font, ratio);
    const QStringList chunks = ChunkRenderer::chunksOf(text);
    for (qsizetype k = 0; k < chunks.size(); ++k) {
        const QImage chunk = devicePixels(renderer.render(chunks.at(k)));
        QVERIFY(!chunk.isNull());
        // Each line's top lies 70 logical pixels below the one before; a taller image is partly
        // covered by the next line, so only its first 70 logical pixels are compared.
        const QRect place(
            QPoint(0, int(k) * ChunkRenderer::lineStep * 2),
            QSize(chunk.width(), std::min(chunk.height(), ChunkRenderer::lineStep * 2)));
        QVERIFY(!inkBounds(shown.copy(place)).isEmpty());
        QCOMPARE(shown.copy(place), chunk.copy(QRect(QPoint(0, 0), place.size())));
    }
}

// On a screen of ratio 2 the mascot drawn at twice the size is used, in the same logical place.
void TestSampleViewHiDpi::mascotAtTwiceTheSize()
{
    const QString twiceName = imageDir + QStringLiteral("/quib200@2x.png");
    if (!QFile::exists(twiceName))
        QSKIP("This build has no mascot drawn at twice the size");
    // Compared in device pixels: Qt gives the file's pixmap the ratio that its name says.
    QPixmap twice(twiceName);
    twice.setDevicePixelRatio(1.0);
    QCOMPARE(twice.size(), mascotSize * 2);

    const auto view = shownView(QString(), QString());
    QVERIFY(view);
    const QImage shown = devicePixels(view->viewport()->grab().toImage());
    QImage expected(twice.size(), QImage::Format_RGB32);
    expected.fill(view->viewport()->palette().color(view->viewport()->backgroundRole()));
    QPainter(&expected).drawPixmap(0, 0, twice);
    const QRect corner(QPoint(shown.width() - twice.width(), shown.height() - twice.height()),
                       twice.size());
    QVERIFY(largestDifference(shown.copy(corner), expected) <= blendTolerance);
}

QUIBRON_TEST_MAIN(TestSampleViewHiDpi)
#include "tst_sampleviewhidpi.moc"
