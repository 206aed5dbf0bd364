#include "sampleview.h"

#include "gdbuffer.h"
#include "gdfontcachescope.h"
#include "gdimage.h"
#include "quibron.h"
#include "trace.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>

namespace {

constexpr int chunkLength = 10;
constexpr int lineStep = 70;
constexpr double pointSize = 40.0;
constexpr double angle = 0.0;
constexpr int margin = 3;

} // namespace

SampleView::SampleView(QWidget *parent) : QTextEdit(parent)
{
    // The document is never drawn, so its scroll bars would offer to move through nothing.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

SampleView::~SampleView() = default;

void SampleView::setFontPath(const QString &path)
{
    fontPath = path;
}

QString SampleView::getFontPath() const
{
    return fontPath;
}

QStringList SampleView::chunksOf(const QString &text)
{
    const qsizetype n = text.size();
    if (n <= chunkLength)
        return {text};
    QStringList chunks;
    for (qsizetype start = 0; start < n;) {
        qsizetype length = chunkLength;
        // A boundary between the two halves of a surrogate pair moves one position on.
        const qsizetype end = start + length;
        if (end < n && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
            ++length;
        chunks.append(text.mid(start, length));
        start += length;
    }
    return chunks;
}

QByteArray SampleView::gdText(const QString &chunk)
{
    // GD decodes UTF-8 only up to three bytes: a character outside the Basic Multilingual Plane
    // would show as one Latin-1 letter and junk, and GD's own references above U+FFFF are drawn
    // literally. Each such character, and each surrogate without its partner, is drawn as one
    // replacement mark instead.
    QString drawable;
    drawable.reserve(chunk.size());
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const QChar unit = chunk.at(i);
        if (!unit.isSurrogate()) {
            drawable.append(unit);
            continue;
        }
        if (unit.isHighSurrogate() && i + 1 < chunk.size() && chunk.at(i + 1).isLowSurrogate())
            ++i;
        drawable.append(QChar::ReplacementCharacter);
    }
    // GD decodes character references such as "&#169;" and "&amp;" in its text.
    return drawable.toUtf8().replace('&', QByteArrayLiteral("&#38;"));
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
    const QPixmap picture(imageDir + QStringLiteral("/quib200.png"));
    painter.drawPixmap(viewport()->width() - picture.width(),
                       viewport()->height() - picture.height(), picture);
    // Every chunk paints with a painter of its own.
    painter.end();
    renderText();
}

void SampleView::renderText()
{
    // Until a font is chosen there is nothing to draw, and nothing to complain about.
    if (fontPath.isEmpty())
        return;
    const QStringList chunks = chunksOf(document()->toPlainText());
    for (qsizetype k = 0; k < chunks.size(); ++k)
        renderChunk(chunks.at(k), int(k) * lineStep);
}

void SampleView::renderChunk(const QString &chunk, int y)
{
    QByteArray fontFile = QFile::encodeName(fontPath);
    trace(QStringLiteral("font data"), QFile::decodeName(fontFile), QStringLiteral("N"));
    // GD reads ";" in its font argument as a separator between alternative fonts, so such a
    // path would open some other file, or a font found on GD's own search path.
    if (fontFile.contains(';')) {
        emit error(tr("The font file %1 cannot be drawn: its path holds a \";\".").arg(fontPath));
        return;
    }
    // A pipe or a device behind a font name would block GD's open for good or feed it endless
    // bytes; only a regular file, or a link to one, is handed over.
    if (!QFileInfo(fontPath).isFile()) {
        emit error(tr("The font file %1 cannot be drawn: it is not a regular file.").arg(fontPath));
        return;
    }
    QByteArray text = gdText(chunk);
    const GdFontCacheScope fontCache;

    int brect[8] = {};
    if (const char *message = gdImageStringFT(nullptr, brect, 0, fontFile.data(), pointSize, angle,
                                              0, 0, text.data())) {
        emit error(QString::fromLatin1(message));
        return;
    }

    const GdImage image(brect[2] - brect[6] + 2 * margin, brect[3] - brect[7] + 2 * margin);
    if (!image) {
        emit error(tr("The sample is too large to draw."));
        return;
    }
    // The first colour resolved is the background.
    gdImageColorResolve(image.get(), 255, 255, 255);
    const int black = gdImageColorResolve(image.get(), 0, 0, 0);
    if (const char *message =
            gdImageStringFT(image.get(), brect, black, fontFile.data(), pointSize, angle,
                            margin - brect[6], margin - brect[7], text.data())) {
        emit error(QString::fromLatin1(message));
        return;
    }

    // Two statements: as arguments of one call, size could be read before GD has set it.
    int size = 0;
    void *encoded = gdImagePngPtr(image.get(), &size);
    const GdBuffer png(encoded, size);
    QImage rendered;
    rendered.loadFromData(png.data(), png.size());
    // A palette image is drawn pixel by pixel through its colour table; the same pixels as
    // 32-bit ones are copied onto the viewport row by row. A chunk below the viewport leaves
    // no pixel there and is not converted.
    const QRect area(QPoint(0, y), rendered.size());
    const QImage pixels = !viewport()->rect().intersects(area)
                              ? rendered
                              : rendered.convertToFormat(rendered.hasAlphaChannel()
                                                             ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    QPainter painter(viewport());
    painter.drawImage(0, y, pixels);
}
