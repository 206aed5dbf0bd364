#include "sampleview/sampleview.h"

#include "core/render/chunkrenderer.h"
#include "images/imagepixmap.h"
#include "trace/trace.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>

SampleView::SampleView(QWidget *parent) : QTextEdit(parent)
{
    // The document is never drawn, so its scroll bars would offer to move through nothing.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

SampleView::~SampleView() = default;

void SampleView::setFontPath(const QString &path)
{
    // Another font is a new drawing, whose failures the user has not seen yet.
    if (path != currentFontPath)
        reported.clear();
    currentFontPath = path;
}

QString SampleView::fontPath() const
{
    return currentFontPath;
}

void SampleView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The paint draws from the viewport's top-left corner whatever the scroll position; moving
    // the pixels drawn, as QAbstractScrollArea does, would leave a shifted picture with a strip
    // painted twice.
}

void SampleView::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(viewport());
    const QPixmap picture =
        imagePixmap(QStringLiteral("quib200.png"), viewport()->devicePixelRatioF());
    // Between the two sizes (a ratio of 1.5, say) the picture is scaled: smoothly, not by
    // repeating or dropping pixels.
    if (!qFuzzyCompare(picture.devicePixelRatio(), viewport()->devicePixelRatioF()))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize pictureSize = picture.deviceIndependentSize().toSize();
    painter.drawPixmap(viewport()->width() - pictureSize.width(),
                       viewport()->height() - pictureSize.height(), picture);
    // Every chunk paints with a painter of its own.
    painter.end();
    renderText();
}

void SampleView::renderText()
{
    // Until a font is chosen there is nothing to draw, and nothing to complain about.
    if (currentFontPath.isEmpty())
        return;
    // Drawn at the screen's own resolution, so that a scaled screen shows crisp edges rather
    // than every pixel of the text enlarged.
    ChunkRenderer renderer(currentFontPath, viewport()->devicePixelRatioF());
    const QString text = document()->toPlainText();
    // So is another text.
    if (text != reportedText) {
        reported.clear();
        reportedText = text;
    }
    const QStringList chunks = ChunkRenderer::chunksOf(text);
    for (qsizetype k = 0; k < chunks.size(); ++k)
        renderChunk(renderer, chunks.at(k), int(k) * ChunkRenderer::lineStep);
}

void SampleView::renderChunk(ChunkRenderer &renderer, const QString &chunk, int y)
{
    trace(QStringLiteral("font data"), QFile::decodeName(QFile::encodeName(currentFontPath)),
          QStringLiteral("N"));
    const QImage rendered = renderer.render(chunk);
    if (renderer.hasError()) {
        report(renderer.errorString());
        return;
    }
    // A palette image is drawn pixel by pixel through its colour table; the same pixels as
    // 32-bit ones are copied onto the viewport row by row. A chunk below the viewport leaves
    // no pixel there and is not converted.
    const QRect area(QPoint(0, y), rendered.deviceIndependentSize().toSize());
    const QImage pixels = !viewport()->rect().intersects(area)
                              ? rendered
                              : rendered.convertToFormat(rendered.hasAlphaChannel()
                                                             ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    QPainter painter(viewport());
    painter.drawImage(0, y, pixels);
}

void SampleView::report(const QString &message)
{
    emit error(message);
    if (reported.contains(message))
        return;
    reported.append(message);
    emit newFailure(message);
}
