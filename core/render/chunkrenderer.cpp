#include "core/render/chunkrenderer.h"

#include "core/internal/gdbuffer.h"
#include "core/internal/gdfontcachescope.h"
#include "core/internal/gdimage.h"

#include "core/files/privatefilecopy.h"
#include "core/files/regularfile.h"
#include "core/fonts/fontfilelimits.h"
#include "core/render/glyphcheck.h"
#include "core/render/keptfont.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <gd.h>

#include <algorithm>

namespace {

constexpr double angle = 0.0;

// GD's measuring or drawing call. At the base resolution it is the plain call; otherwise the
// extended one with only the resolution changed.
const char *drawText(gdImagePtr image, int *brect, int colour, QByteArray &fontFile, int x, int y,
                     QByteArray &text, int resolution)
{
    if (resolution == ChunkRenderer::baseResolution)
        return gdImageStringFT(image, brect, colour, fontFile.data(), ChunkRenderer::pointSize,
                               angle, x, y, text.data());
    gdFTStringExtra extra = {};
    extra.flags = gdFTEX_RESOLUTION;
    extra.hdpi = resolution;
    extra.vdpi = resolution;
    return gdImageStringFTEx(image, brect, colour, fontFile.data(), ChunkRenderer::pointSize, angle,
                             x, y, text.data(), &extra);
}

} // namespace

ChunkRenderer::ChunkRenderer(const QString &fontPath, qreal devicePixelRatio)
    : fontPath(fontPath), resolution(std::max(1, qRound(baseResolution * devicePixelRatio))),
      scale(qreal(resolution) / baseResolution)
{
}

ChunkRenderer::~ChunkRenderer() = default;

void ChunkRenderer::prepareFont()
{
    prepared = true;
    KeptFont &copies = KeptFont::shared();
    // One open, without blocking, with the type checked on what was opened: a pipe or a device
    // behind the name would block GD's open for good or feed it endless bytes.
    RegularFile source(fontPath, RegularFile::Mode::Read);
    switch (source.status()) {
    case RegularFile::Status::NotRegular:
        copies.drop();
        fontError = tr("The font file %1 cannot be drawn: it is not a regular file.").arg(fontPath);
        return;
    case RegularFile::Status::CannotOpen:
        copies.drop();
        fontError = QString::fromLatin1(gdCannotOpenFont);
        return;
    case RegularFile::Status::Open:
        break;
    }
    // The copy of the last paint, when the file is still the one it was made from: it passed
    // the checks below then.
    fontCopy = copies.kept(source);
    if (!fontCopy) {
        // GD is given only the formats that the suffixes stand for, no Type 1 font larger than
        // any real one (GD reads a Type 1 font whole at every chunk, however large it claims to
        // be) and no font whose tables are declared larger than FreeType may read for a face.
        fontError = refusal(FontFileLimits::verdict(source));
        if (!fontError.isEmpty())
            return;
        if (PrivateFileCopy::dataSize(source) > FontFileLimits::maxFontData) {
            fontError =
                tr("The font file %1 cannot be drawn: it is larger than any font.").arg(fontPath);
            return;
        }
        fontCopy = copies.copy(source);
        if (!fontCopy->isOpen()) {
            fontError = tr("The font file %1 cannot be drawn: it could not be read.").arg(fontPath);
            return;
        }
        // The copy is what FreeType and GD open: a file rewritten since the look above is
        // looked at again as it was copied.
        fontError = refusal(FontFileLimits::verdict(*fontCopy));
        if (!fontError.isEmpty()) {
            copies.drop();
            return;
        }
    }
    fontFile = QFile::encodeName(fontCopy->path());
    // GD reads ";" in its font argument as a separator between alternative fonts, so such a path
    // would open some other file, or a font found on GD's own search path. The memory copy's
    // name never holds one; a temporary folder might.
    if (fontFile.contains(';'))
        fontError =
            tr("The font file %1 cannot be drawn: its path holds a \";\".").arg(fontCopy->path());
}

QString ChunkRenderer::refusal(FontFileLimits::Verdict verdict) const
{
    switch (verdict) {
    case FontFileLimits::Verdict::Accepted:
        break;
    case FontFileLimits::Verdict::UnknownFormat:
        return tr("The font file %1 cannot be drawn: it is not a TrueType, OpenType or Type 1 "
                  "font.")
            .arg(fontPath);
    case FontFileLimits::Verdict::OversizedType1:
        return tr("The font file %1 cannot be drawn: it is larger than any Type 1 font.")
            .arg(fontPath);
    case FontFileLimits::Verdict::OversizedTables:
        return tr("The font file %1 cannot be drawn: its tables are larger than any font's.")
            .arg(fontPath);
    }
    return QString();
}

QStringList ChunkRenderer::chunksOf(const QString &text)
{
    const qsizetype n = text.size();
    if (n <= chunkLength)
        return {text};
    QStringList chunks;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0; start < n;) {
        qsizetype end = std::min(start + chunkLength, n);
        // A boundary inside a character as its reader sees it (a letter and its marks, a
        // consonant and its vowel sign, the two halves of a surrogate pair) moves on to the
        // character's end.
        characters.setPosition(end);
        if (!characters.isAtBoundary()) {
            const qsizetype next = characters.toNextBoundary();
            end = next < 0 ? n : next;
        }
        chunks.append(text.mid(start, end - start));
        start = end;
    }
    return chunks;
}

QByteArray ChunkRenderer::gdText(const QString &drawable)
{
    // GD decodes character references such as "&#169;" and "&amp;" in its text.
    return drawable.toUtf8().replace('&', QByteArrayLiteral("&#38;"));
}

QString ChunkRenderer::drawableText(const QString &chunk)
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
    return drawable;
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
    if (!prepared)
        prepareFont();
    if (!fontError.isEmpty())
        return fail(fontError);
    const QString drawable = drawableText(chunk);
    QByteArray text = gdText(drawable);
    const GdFontCacheScope fontCache;
    // The glyphs GD would fail on, in GD's words: checked before GD measures the text where GD
    // first loads the glyphs of its layout there (a shaping GD), otherwise once GD has measured
    // it, which GD then gets as far as drawing each glyph.
    const auto glyphFailure = [&] {
        return KeptFont::shared().glyphFailure(fontCopy, drawable, resolution, pointSize);
    };
    if (GlyphCheck::beforeMeasuring) {
        const QString failure = glyphFailure();
        if (!failure.isEmpty())
            return fail(failure);
    }

    int brect[8] = {};
    if (const char *gdError = drawText(nullptr, brect, 0, fontFile, 0, 0, text, resolution))
        return fail(QString::fromLatin1(gdError));

    // In 64 bits: the corners of a damaged font's box may lie anywhere in int's range.
    const int pixelMargin = qRound(margin * scale);
    const qint64 width = qint64(brect[2]) - brect[6] + 2 * pixelMargin;
    const qint64 height = qint64(brect[3]) - brect[7] + 2 * pixelMargin;
    const qreal logicalWidth = width / scale;
    const qreal logicalHeight = height / scale;
    if (logicalWidth > maxWidth || logicalHeight > maxHeight ||
        logicalWidth * logicalHeight > maxArea)
        return fail(tr("The sample is too large to draw."));
    if (!GlyphCheck::beforeMeasuring) {
        const QString failure = glyphFailure();
        if (!failure.isEmpty())
            return fail(failure);
    }
    const GdImage image{int(width), int(height)};
    if (!image)
        return fail(tr("The sample is too large to draw."));
    // The first colour resolved is the background.
    gdImageColorResolve(image.get(), 255, 255, 255);
    const int black = gdImageColorResolve(image.get(), 0, 0, 0);
    if (const char *gdError = drawText(image.get(), brect, black, fontFile, pixelMargin - brect[6],
                                       pixelMargin - brect[7], text, resolution))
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
    if (!failed && image.loadFromData(png))
        image.setDevicePixelRatio(scale);
    return image;
}
