#pragma once

#include "core/fonts/fontfilelimits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class RegularFile;

// Draws the sample text with GD in one font file, one chunk at a time: black on white at 40
// points, with a margin around the text's bounding box.
class ChunkRenderer
{
    Q_DECLARE_TR_FUNCTIONS(ChunkRenderer)

public:
    // Characters per chunk, and the distance between the tops of two chunks' lines.
    static constexpr int chunkLength = 10;
    static constexpr int lineStep = 70;
    // GD's point size, and the pixels around the text's bounding box on every side.
    static constexpr double pointSize = 40.0;
    static constexpr int margin = 3;

    // GD's resolution at a device pixel ratio of 1: 40 points are then 53 pixels.
    static constexpr int baseResolution = 96;
    // The largest chunk image drawn, margins included, in logical pixels (at a device pixel
    // ratio of 2 the image has four times as many). Ten characters at 40 points stay far below
    // it: 30 em wide each, or 77 em high. A legal but extreme font (a unitsPerEm of 16 scales
    // every glyph 128 times) would otherwise cost seconds and hundreds of megabytes per chunk
    // for an image no view can show.
    static constexpr qint64 maxWidth = 16384;
    static constexpr qint64 maxHeight = 4096;
    static constexpr qint64 maxArea = qint64(4) * 1024 * 1024;

    // GD's own message for a font file that it cannot find or open. GD is never handed such a
    // file: the font file is opened here, once, and GD draws from a private copy of it. A file
    // that cannot be opened is still reported in GD's words.
    static constexpr const char *gdCannotOpenFont = "Could not find/open font";

    // Renders for a device with this many pixels per logical pixel: GD draws at that multiple of
    // its resolution, and the image carries the ratio, so it keeps its logical size.
    //
    // The font file is opened at the first chunk, once for all the chunks of this renderer, and
    // GD reads a copy of it that nobody else can change: a font rewritten, truncated or replaced
    // by a pipe meanwhile cannot crash or block GD's reading. The copy is made once for as long
    // as the file stays the same (KeptFont), not once per renderer.
    explicit ChunkRenderer(const QString &fontPath, qreal devicePixelRatio = 1.0);
    ~ChunkRenderer();
    ChunkRenderer(const ChunkRenderer &) = delete;
    ChunkRenderer &operator=(const ChunkRenderer &) = delete;

    // The chunk drawn by GD and decoded, with the device pixel ratio it was drawn for; a null
    // image, with errorString() telling why, when it cannot be drawn.
    QImage render(const QString &chunk);

    // Whether the last chunk failed, and GD's or the renderer's reason, exactly as written.
    bool hasError() const { return failed; }
    QString errorString() const { return message; }

    // The pieces that the text is drawn in: ten UTF-16 units each, and more where the tenth
    // would end inside a character as its reader sees it (Qt's grapheme clusters: a letter and
    // its combining marks, a consonant and its vowel sign, a surrogate pair), which then goes
    // whole into the piece; an empty text is one empty piece.
    static QStringList chunksOf(const QString &text);

private:
    // The chunk as a PNG encoded by GD, in device pixels; empty, with errorString() telling
    // why, when the chunk cannot be drawn.
    QByteArray renderPng(const QString &chunk);
    // The piece of text as GD can draw it: every character outside the Basic Multilingual Plane
    // (and every lone surrogate) as U+FFFD, which GD can decode. The glyph check is given this.
    static QString drawableText(const QString &chunk);
    // The bytes that GD is given for a drawable text: UTF-8, with every "&" written as a
    // character reference so that GD shows exactly what was typed.
    static QByteArray gdText(const QString &drawable);
    QByteArray fail(const QString &reason);
    // Opens the font file and makes the copy that GD is given, or says why there is none.
    void prepareFont();
    // The message for a font file of that FontFileLimits::Verdict; empty when it may be drawn.
    QString refusal(FontFileLimits::Verdict verdict) const;

    QString fontPath;
    // What GD opens: the private copy's path.
    QByteArray fontFile;
    std::shared_ptr<RegularFile> fontCopy;
    bool prepared = false;
    // Why no chunk can be drawn in this font file; empty when the copy was made.
    QString fontError;
    int resolution;
    // Device pixels per logical pixel, as GD draws at the resolution.
    qreal scale;
    bool failed = false;
    QString message;
};
