#include "core/render/glyphcheck.h"

#include "core/internal/freetypeface.h"
#include "core/internal/freetypelibrary.h"
#include "core/internal/freetypesize.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H

#ifdef QUIBRON_SHAPING_GD
#include <raqm.h>
#endif

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// GD's resolution for measuring and laying out text, whatever it draws at.
constexpr FT_UInt gdMetricResolution = 300;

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

bool isLineBreak(uint32_t code)
{
    // Line breaks only move GD's pen: their glyphs are neither loaded nor drawn.
    return code == '\r' || code == '\n';
}

#ifdef QUIBRON_SHAPING_GD
// One text layout of the shaper, released with the scope.
class RaqmLayout
{
public:
    RaqmLayout() : layout(raqm_create()) {}
    ~RaqmLayout()
    {
        if (layout)
            raqm_destroy(layout);
    }
    RaqmLayout(const RaqmLayout &) = delete;
    RaqmLayout &operator=(const RaqmLayout &) = delete;

    raqm_t *get() const { return layout; }

private:
    raqm_t *layout;
};
#endif

// The glyphs that GD draws for the character codes, in its order; none where GD's layout fails.
std::optional<std::vector<FT_UInt>> glyphsOf(FT_Face face, std::vector<uint32_t> &codes)
{
    std::vector<FT_UInt> glyphs;
    if (codes.empty())
        return glyphs;
#ifdef QUIBRON_SHAPING_GD
    // GD's own layout: the paragraph's direction found from the text, every feature default.
    const RaqmLayout layout;
    raqm_t *const rq = layout.get();
    if (!rq || !raqm_set_text(rq, codes.data(), codes.size()) ||
        !raqm_set_freetype_face(rq, face) || !raqm_set_par_direction(rq, RAQM_DIRECTION_DEFAULT) ||
        !raqm_layout(rq))
        return std::nullopt;
    size_t count = 0;
    const raqm_glyph_t *shaped = raqm_get_glyphs(rq, &count);
    if (!shaped)
        return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
        if (shaped[i].cluster < codes.size() && !isLineBreak(codes[shaped[i].cluster]))
            glyphs.push_back(shaped[i].index);
    }
#else
    for (const uint32_t code : codes) {
        if (!isLineBreak(code))
            glyphs.push_back(FT_Get_Char_Index(face, code));
    }
#endif
    return glyphs;
}

} // namespace

#ifdef QUIBRON_SHAPING_GD
const bool GlyphCheck::beforeMeasuring = true;
#else
const bool GlyphCheck::beforeMeasuring = false;
#endif

GlyphCheck::GlyphCheck(const QByteArray &fontFile) : library(std::make_unique<FreeTypeLibrary>())
{
    if (*library)
        face = std::make_unique<FreeTypeFace>(library->get(), fontFile.constData());
}

GlyphCheck::~GlyphCheck()
{
    // The sizes belong to the face: released before it.
    drawingSize.reset();
    metricSize.reset();
}

QString GlyphCheck::failure(const QString &text, int resolution, double pointSize)
{
    if (!face || !*face)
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
    if (resolution != passedResolution || pointSize != passedPointSize || !sized) {
        passed.clear();
        passedResolution = resolution;
        passedPointSize = pointSize;
        drawingSize.reset();
        metricSize.reset();
        metricSize = std::make_unique<FreeTypeSize>(f);
        drawingSize = std::make_unique<FreeTypeSize>(f);
        const FT_F26Dot6 size = FT_F26Dot6(pointSize * 64);
        sized = *metricSize && *drawingSize && !FT_Activate_Size(metricSize->get()) &&
                !FT_Set_Char_Size(f, 0, size, gdMetricResolution, gdMetricResolution) &&
                !FT_Activate_Size(drawingSize->get()) &&
                !FT_Set_Char_Size(f, 0, size, FT_UInt(resolution), FT_UInt(resolution));
    }
    if (!sized)
        return {};

    // GD reads its text up to the first NUL, and takes symbol fonts' codes from U+F000 on.
    std::vector<uint32_t> codes;
    codes.reserve(size_t(text.size()));
    for (const QChar unit : text) {
        if (unit.isNull())
            break;
        uint32_t code = unit.unicode();
        if (charmap->encoding == FT_ENCODING_MS_SYMBOL)
            code |= 0xf000;
        codes.push_back(code);
    }
    // GD lays the text out at its metric size.
    FT_Activate_Size(metricSize->get());
    const std::optional<std::vector<FT_UInt>> glyphs = glyphsOf(f, codes);
    if (!glyphs)
        return {};
    std::vector<FT_UInt> unseen;
    for (const FT_UInt glyph : *glyphs) {
        if (!passed.contains(glyph))
            unseen.push_back(glyph);
    }
    if (unseen.empty())
        return {};
    if (beforeMeasuring) {
        // GD's measuring pass: every glyph of the layout loaded at the metric size.
        for (const FT_UInt glyph : unseen) {
            if (FT_Load_Glyph(f, glyph, FT_LOAD_DEFAULT))
                return QStringLiteral("Problem loading glyph");
        }
    }
    FT_Activate_Size(drawingSize->get());
    for (const FT_UInt glyph : unseen) {
        if (FT_Load_Glyph(f, glyph, FT_LOAD_DEFAULT))
            return QStringLiteral("Problem loading glyph");
        FreeTypeGlyph image(f->glyph);
        if (!image.render())
            return QStringLiteral("Problem rendering glyph");
    }
    for (const FT_UInt glyph : unseen)
        passed.insert(glyph);
    return {};
}
