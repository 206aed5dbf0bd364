#include "core/render/glyphcheck.h"

#include "core/internal/freetypeface.h"
#include "core/internal/freetypelibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H

namespace {

// A size of its own on the face, as GD makes one for each call, released with the scope.
class FreeTypeSize
{
public:
    explicit FreeTypeSize(FT_Face face)
    {
        if (FT_New_Size(face, &size))
            size = nullptr;
    }
    ~FreeTypeSize()
    {
        if (size)
            FT_Done_Size(size);
    }
    FreeTypeSize(const FreeTypeSize &) = delete;
    FreeTypeSize &operator=(const FreeTypeSize &) = delete;

    FT_Size get() const { return size; }

private:
    FT_Size size = nullptr;
};

// A glyph image taken from the slot, released with the scope.
class FreeTypeGlyph
{
public:
    explicit FreeTypeGlyph(FT_GlyphSlot slot) : error(FT_Get_Glyph(slot, &glyph)) {}
    ~FreeTypeGlyph()
    {
        if (!error)
            FT_Done_Glyph(glyph);
    }
    FreeTypeGlyph(const FreeTypeGlyph &) = delete;
    FreeTypeGlyph &operator=(const FreeTypeGlyph &) = delete;

    // Renders the image in place, as GD does before it draws a glyph; false when that fails.
    bool render()
    {
        if (error)
            return false;
        if (glyph->format == FT_GLYPH_FORMAT_BITMAP)
            return true;
        // With destroy set, FreeType frees the outline and leaves glyph on the bitmap, or on the
        // outline when it fails.
        return !FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
    }

private:
    FT_Glyph glyph = nullptr;
    FT_Error error;
};

} // namespace

GlyphCheck::GlyphCheck(const QByteArray &fontFile) : library(std::make_unique<FreeTypeLibrary>())
{
    if (*library)
        face = std::make_unique<FreeTypeFace>(library->get(), fontFile.constData());
}

GlyphCheck::~GlyphCheck() = default;

QString GlyphCheck::failure(const QString &text, int resolution, double pointSize)
{
    if (!face || !*face)
        return {};
    if (resolution != passedResolution || pointSize != passedPointSize) {
        passed.clear();
        passedResolution = resolution;
        passedPointSize = pointSize;
    }
    bool unseen = false;
    for (const QChar unit : text) {
        if (unit.isNull())
            break;
        if (!passed.contains(unit.unicode())) {
            unseen = true;
            break;
        }
    }
    if (!unseen)
        return {};
    const FT_Face f = face->get();
    // GD's character map: the first for Unicode, symbols or Adobe's encodings.
    FT_CharMap charmap = nullptr;
    for (int i = 0; i < f->num_charmaps && !charmap; ++i) {
        const FT_Encoding encoding = f->charmaps[i]->encoding;
        if (encoding == FT_ENCODING_MS_SYMBOL || encoding == FT_ENCODING_UNICODE ||
            encoding == FT_ENCODING_ADOBE_CUSTOM || encoding == FT_ENCODING_ADOBE_STANDARD)
            charmap = f->charmaps[i];
    }
    if (!charmap || FT_Select_Charmap(f, charmap->encoding))
        return {};
    const FreeTypeSize size(f);
    if (!size.get() || FT_Activate_Size(size.get()) ||
        FT_Set_Char_Size(f, 0, FT_F26Dot6(pointSize * 64), FT_UInt(resolution),
                         FT_UInt(resolution)))
        return {};
    for (const QChar unit : text) {
        // GD reads its text up to the first NUL, and takes symbol fonts' codes from U+F000 on.
        if (unit.isNull())
            break;
        FT_ULong code = unit.unicode();
        if (charmap->encoding == FT_ENCODING_MS_SYMBOL)
            code |= 0xf000;
        // Line breaks only move GD's pen.
        if (code == '\r' || code == '\n' || passed.contains(unit.unicode()))
            continue;
        if (FT_Load_Glyph(f, FT_Get_Char_Index(f, code), FT_LOAD_DEFAULT))
            return QStringLiteral("Problem loading glyph");
        FreeTypeGlyph glyph(f->glyph);
        if (!glyph.render())
            return QStringLiteral("Problem rendering glyph");
        passed.insert(unit.unicode());
    }
    return {};
}
