#pragma once

#include <QByteArray>
#include <QtGlobal>

class RegularFile;

// Sizes beyond which a font file is taken for a file built to be expensive rather than a font.
class FontFileLimits
{
public:
    FontFileLimits() = delete;

    // The largest Type 1 font that is read or drawn. Real ones stay far below it (a Type 1
    // font holds no more than a few thousand glyphs; the largest of the URW base 35 fonts that
    // Debian ships is 166 KB), while a sparse file of gigabytes behind a Type 1 header would
    // be read and parsed whole, by FreeType at every open and by GD at every paint.
    static constexpr qint64 maxType1Size = qint64(16) * 1024 * 1024;

    // How many of a file's first bytes isType1() needs to tell.
    static constexpr int type1SignatureLength = 14;

    // True when the file's first bytes start a Type 1 font: the text form (PFA) or the
    // segmented binary form (PFB), whatever the file's name says.
    static bool isType1(const QByteArray &firstBytes);

    // How many of a file's first bytes hasOverlongFirstSegment() needs: a PFB segment's marker,
    // type and length.
    static constexpr int segmentHeaderLength = 6;

    // True for a Type 1 font in the binary form (PFB) whose first segment claims more bytes than
    // the file holds. FreeType reserves memory for the whole segment before it reads a byte of
    // it, so that a file of a few bytes makes it ask for up to 4 GB at every open, and then
    // gives up on the missing bytes as on any file it does not recognise.
    static bool hasOverlongFirstSegment(const QByteArray &firstBytes, qint64 size);

    // True for a Type 1 font larger than maxType1Size.
    static bool isOversizedType1(const QByteArray &firstBytes, qint64 size);
    // The same for an open file; its first bytes are read only when it is past the bound.
    static bool isOversizedType1(RegularFile &file);
};
