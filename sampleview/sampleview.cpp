#include "sampleview/sampleview.h"

#include "core/render/chunkrenderer.h"
#include "images/imagepixmap.h"
#include "trace/trace.h"

#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QTextDocument>
#include <QTimer>

SampleView::SampleView(QWidget *parent) : QTextEdit(parent)
{
    // The document is never drawn, so its scroll bars would offer to move through nothing.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The picture depends on the font, the text, the viewport's size and pixel ratio and its
    // exposure; Qt repaints for the last three itself. QTextEdit would also repaint for its
    // cursor, its selection and every step of an edit (a clear, then the same text again), none
    // of which the picture shows; so its text control's requests go unheard, and an edit repaints
    // once it is complete and only when the text or the font differs from what was drawn.
    for (QObject *child : children()) {
        if (child->metaObject()->indexOfSignal("updateRequest(QRectF)") >= 0) {
            textControl = child;
            disconnect(textControl, SIGNAL(updateRequest(QRectF)), nullptr, nullptr);
            break;
        }
    }
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (changeCheckDue)
            return;
        changeCheckDue = true;
        QTimer::singleShot(0, this, &SampleView::repaintIfChanged);
    });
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

void SampleView::repaintIfChanged()
{
    changeCheckDue = false;
    if (currentFontPath != paintedFontPath || document()->toPlainText() != paintedText)
        viewport()->update();
}

// The frame may show the focus or the window's activation; the viewport's picture does not.
void SampleView::updateFrame()
{
    update(QRegion(rect()).subtracted(viewport()->geometry()));
}

bool SampleView::event(QEvent *event)
{
    // QWidget repaints everything on activation where the palette's groups differ.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        updateFrame();
        return true;
    }
    return QTextEdit::event(event);
}

bool SampleView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        return true;
    return QTextEdit::viewportEvent(event);
}

// QWidget repaints the whole view on a focus change; only the text control hears of it here.
void SampleView::focusInEvent(QFocusEvent *event)
{
    updateFrame();
    if (textControl)
        QCoreApplication::sendEvent(textControl, event);
}

void SampleView::focusOutEvent(QFocusEvent *event)
{
    updateFrame();
    if (textControl)
        QCoreApplication::sendEvent(textControl, event);
}

void SampleView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The paint draws from the viewport's top-left corner whatever the scroll position; moving
    // the pixels drawn, as QAbstractScrollArea does, would leave a shifted picture with a strip
    // painted twice.
}

void SampleView::paintEvent(QPaintEvent * /*event*/)
{
    paintedFontPath = currentFontPath;
    paintedText = document()->toPlainText();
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
    // So is another text.
    if (paintedText != reportedText) {
        reported.clear();
        reportedText = paintedText;
    }
    const QStringList chunks = ChunkRenderer::chunksOf(paintedText);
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
