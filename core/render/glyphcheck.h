#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>

class FreeTypeFace;
class FreeTypeLibrary;
class FreeTypeSize;

// GD 2.3 loses the glyph positions of its text layout (40 bytes a character) whenever a glyph
// of the layout then fails to load or to render: a damaged font would lose that memory at every
// paint of every chunk. The check lays the text out as GD does and loads and renders the
// glyphs of that layout as GD's passes do, so that such a text is refused in GD's words before
// GD is given it.
//
// GD without text shaping loads every glyph at its own resolution of 300 dots per inch while it
// lays the text out, and fails cleanly there; only the drawing resolution needs checking, after
// GD has measured the text. A shaping GD takes its glyphs from the shaper (ligatures, joining
// and contextual forms, marks) and first loads them when it measures, so those glyphs are
// checked at both resolutions, before GD measures.
class GlyphCheck
{
public:
    // Whether the check is made before GD measures the text (a shaping GD) or after.
    static const bool beforeMeasuring;

    // The font file as GD opens it, by its path.
    explicit GlyphCheck(const QByteArray &fontFile);
    ~GlyphCheck();
    GlyphCheck(const GlyphCheck &) = delete;
    GlyphCheck &operator=(const GlyphCheck &) = delete;

    // GD's message for the text drawn at that resolution and size when one of the glyphs GD
    // draws for it cannot be loaded or rendered; empty when all can, and wherever GD would stop
    // for a reason of its own (no font, no character map, no size, no layout). The text holds
    // characters of the Basic Multilingual Plane only, as GD is given them. A glyph that passed
    // once at a resolution and size is not loaded again there: a font file's glyphs do not
    // change, so a check kept with the font costs only the glyphs it has not seen.
    QString failure(const QString &text, int resolution, double pointSize);

private:
    std::unique_ptr<FreeTypeLibrary> library;
    std::unique_ptr<FreeTypeFace> face;
    // GD's layout size and its drawing size, made again when the resolution or size changes.
    std::unique_ptr<FreeTypeSize> metricSize;
    std::unique_ptr<FreeTypeSize> drawingSize;
    bool sized = false;
    // The glyphs that loaded and rendered at passedResolution and passedPointSize.
    QSet<unsigned int> passed;
    int passedResolution = 0;
    double passedPointSize = 0;
};
