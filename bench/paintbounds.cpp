/*
 * Provides the yardsticks that a paint of the sample view is measured against: FreeType rendering
 * only the chunks that fit the viewport, and Qt drawing the same text onto an image. Both take
 * their sizes and positions from ChunkRenderer, so that they do the same text at the same scale as
 * the view. QtTextPainter loads its font once in the constructor, and draw() may then be repeated;
 * darkest() afterwards shows whether ink arrived.
 */
#include "bench/paintbounds.h"

#include "core/internal/freetypeface.h"
#include "core/internal/freetypelibrary.h"
#include "core/render/chunkrenderer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// The sample view's figures, from its renderer.
constexpr int lineStep = ChunkRenderer::lineStep;
constexpr double pointSize = ChunkRenderer::pointSize;
constexpr int margin = ChunkRenderer::margin;
constexpr int resolution = 96;
// 96 dots per inch, so that 40 points on the image are as many pixels as on the view.
constexpr int dotsPerMeter = 3780;

} // namespace

// Chunk k starts at k * lineStep and counts if that is less than the height. With a step of 70, a
// height of 420 gives 419 / 70 + 1 = 6 chunks and 421 gives 7.
int visibleChunkCount(int chunks, int viewportHeight)
{
    const int reached = viewportHeight <= 0 ? 0 : (viewportHeight - 1) / lineStep + 1;
    return std::min(chunks, reached);
}

bool renderVisibleWithFreeType(const QByteArray &fontPath, const QStringList &chunks,
                               int viewportHeight)
{
    const FreeTypeLibrary library;
    const FreeTypeFace face(library.get(), fontPath.constData());
    if (!face)
        return false;
    const FT_Face handle = face.operator->();
    bool rendered =
        FT_Set_Char_Size(handle, 0, FT_F26Dot6(pointSize * 64), resolution, resolution) == 0;
    const int visible = visibleChunkCount(int(chunks.size()), viewportHeight);
    for (int k = 0; k < visible; ++k) {
        for (const uint character : chunks.at(k).toUcs4()) {
            // The call stands before "&& rendered", so a failed glyph does not stop the later ones
            // from being rendered, and the failure is still remembered.
            rendered = FT_Load_Char(handle, character, FT_LOAD_RENDER) == 0 && rendered;
            benchmark::DoNotOptimize(handle->glyph->bitmap.buffer);
        }
    }
    return rendered;
}

QtTextPainter::QtTextPainter(const QString &fontFile, const QSize &viewport)
    : image(viewport, QImage::Format_ARGB32_Premultiplied)
{
    // Set before any text is measured or drawn, because Qt turns points into pixels by the
    // resolution of the device.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        errorText = QStringLiteral("Qt cannot load ") + fontFile;
        return;
    }
    font = QFont(families.first());
    font.setPointSizeF(pointSize);
}

void QtTextPainter::draw(const QStringList &chunks)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText() takes the baseline, so the ascent, measured for this image's resolution, moves
    // the top of the line to the margin.
    const int ascent = QFontMetrics(font, &image).ascent();
    for (qsizetype k = 0; k < chunks.size(); ++k)
        painter.drawText(margin, int(k) * lineStep + margin + ascent, chunks.at(k));
}

int QtTextPainter::darkest() const
{
    // An image left white gives 255.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(row[x]));
    }
    return darkest;
}
