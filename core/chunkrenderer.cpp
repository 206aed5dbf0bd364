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
    // GD decodes character references such as "&#169;" and "&amp;" in its text.
    return chunk.toUtf8().replace('&', QByteArrayLiteral("&#38;"));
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
