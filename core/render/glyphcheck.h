#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>

class FreeTypeFace;
class FreeTypeLibrary;

// GD 2.3 loses the glyph positions of its text layout (40 bytes a character) whenever a glyph
// that the layout loaded at GD's own resolution of 300 dots per inch then fails to load or to
// render at the drawing resolution: a damaged font would lose that memory at every paint of
// every chunk. The check loads and renders the text's glyphs at the drawing resolution as GD's
// drawing pass does, so that such a text is refused in GD's words before GD is given it.
class GlyphCheck
{
public:
    // The font file as GD opens it, by its path.
    explicit GlyphCheck(const QByteArray &fontFile);
    ~GlyphCheck();
    GlyphCheck(const GlyphCheck &) = delete;
    GlyphCheck &operator=(const GlyphCheck &) = delete;

    // GD's message for the text drawn at that resolution and size when one of its glyphs cannot
    // be loaded or rendered there; empty when all can, and wherever GD would stop before
    // drawing for a reason of its own (no font, no character map, no size). The text holds
    // characters of the Basic Multilingual Plane only, as GD is given them. A character that
    // passed once at a resolution and size is not loaded again there: a font file's glyphs do
    // not change, so a check kept with the font costs only the characters it has not seen.
    QString failure(const QString &text, int resolution, double pointSize);

private:
    std::unique_ptr<FreeTypeLibrary> library;
    std::unique_ptr<FreeTypeFace> face;
    // The characters that loaded and rendered at passedResolution and passedPointSize.
    QSet<char16_t> passed;
    int passedResolution = 0;
    double passedPointSize = 0;
};
