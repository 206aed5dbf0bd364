#include "chunkrenderer.h"

#include "gdbuffer.h"
#include "gdfontcachescope.h"
#include "gdimage.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr double angle = 0.0;

} // namespace

ChunkRenderer::ChunkRenderer(const QString &fontPath)
    : fontPath(fontPath), fontFile(QFile::encodeName(fontPath))
{
}

QStringList ChunkRenderer::chunksOf(const QString &text)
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

QByteArray ChunkRenderer::gdText(const QString &chunk)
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

QByteArray ChunkRenderer::fail(const QString &reason)
{
    failed = true;
    message = reason;
    return QByteArray();
}

QByteArray ChunkRenderer::renderPng(const QString &chunk)
{
    failed = false;
    message.clear();
    // GD reads ";" in its font argument as a separator between alternative fonts, so such a
    // path would open some other file, or a font found on GD's own search path.
    if (fontFile.contains(';'))
        return fail(tr("The font file %1 cannot be drawn: its path holds a \";\".").arg(fontPath));
    // A pipe or a device behind a font name would block GD's open for good or feed it endless
    // bytes; only a regular file, or a link to one, is handed over.
    if (!QFileInfo(fontPath).isFile())
        return fail(
            tr("The font file %1 cannot be drawn: it is not a regular file.").arg(fontPath));
    QByteArray text = gdText(chunk);
    const GdFontCacheScope fontCache;

    int brect[8] = {};
    if (const char *gdError = gdImageStringFT(nullptr, brect, 0, fontFile.data(), pointSize, angle,
                                              0, 0, text.data()))
        return fail(QString::fromLatin1(gdError));

    const GdImage image(brect[2] - brect[6] + 2 * margin, brect[3] - brect[7] + 2 * margin);
    if (!image)
        return fail(tr("The sample is too large to draw."));
    // The first colour resolved is the background.
    gdImageColorResolve(image.get(), 255, 255, 255);
    const int black = gdImageColorResolve(image.get(), 0, 0, 0);
    if (const char *gdError =
            gdImageStringFT(image.get(), brect, black, fontFile.data(), pointSize, angle,
                            margin - brect[6], margin - brect[7], text.data()))
        return fail(QString::fromLatin1(gdError));

    // Two statements: as arguments of one call, size could be read before GD has set it.
    int size = 0;
    void *encoded = gdImagePngPtr(image.get(), &size);
    const GdBuffer png(encoded, size);
    return QByteArray(reinterpret_cast<const char *>(png.data()), png.size());
}

QImage ChunkRenderer::render(const QString &chunk)
{
    const QByteArray png = renderPng(chunk);
    QImage image;
    if (!failed)
        image.loadFromData(png);
    return image;
}
