#pragma once

#include <QByteArray>
#include <QtGlobal>

class RegularFile;

// What a font file must be before FreeType or GD is given it: a file that starts like one of the
// formats that the accepted suffixes stand for, of a size that such a font can have. FreeType
// has drivers for many more formats (compressed bitmap fonts, Type 42, CID-keyed fonts, ...),
// and some of them read a file whole or inflate it, for seconds and gigabytes, whatever its
// name says.
class FontFileLimits
{
public:
    FontFileLimits() = delete;

    enum class Verdict
    {
        // A TrueType or OpenType font (a single one or a collection) or a Type 1 font.
        Accepted,
        // The first bytes start none of those formats.
        UnknownFormat,
        // A Type 1 font larger than maxType1Size.
        OversizedType1,
        // An sfnt font whose table directory declares more than maxFaceRead bytes of the tables
        // that FreeType reads whole when it opens the face.
        OversizedTables,
    };

    // The largest Type 1 font that is read or drawn. Real ones stay far below it (a Type 1
    // font holds no more than a few thousand glyphs; the largest of the URW base 35 fonts that
    // Debian ships is 166 KB), while a sparse file of gigabytes behind a Type 1 header would
    // be read and parsed whole, by FreeType at every open and by GD at every paint.
    static constexpr qint64 maxType1Size = qint64(16) * 1024 * 1024;

    // The most that FreeType may read of one file to open its face, wherever a face is opened:
    // the folder scan's stream reads no more, and no font whose table directory declares more
    // than this of the tables that FreeType reads whole when it opens a face (faceTableBytes) is
    // handed to FreeType or GD at all. FreeType reads those tables whole, however long the
    // directory says they are, and converts some of them into arrays of their own at every
    // open (a `cvt ` table of 200 MiB costs seconds and gigabytes for each chunk drawn, and more
    // for every size GD makes on the face). Of the 711 font files of 59 Debian font packages,
    // the one that needs the most reads 413 KB to open its face (a 22 MB Japanese font), and
    // the largest such tables of the fonts Debian installs in /usr/share/fonts add up to
    // 790 KB (Noto Sans SignWriting, mostly its glyph names); a font just within the bound
    // draws four chunks in 0.22 s and 93 MB.
    static constexpr qint64 maxFaceRead = qint64(4) * 1024 * 1024;

    // How many of a file's first bytes verdict() needs to tell.
    static constexpr int signatureLength = 14;
    // How many a caller that has them at hand gives verdict(file, firstBytes), so that the table
    // directory of most fonts is not read from the file again.
    static constexpr int leadingLength = 4096;

    // True when the first bytes start a Type 1 font: the text form (PFA) or the segmented
    // binary form (PFB).
    static bool isType1(const QByteArray &firstBytes);
    // True when they start an sfnt font (TrueType, OpenType) or a collection of them.
    static bool isSfnt(const QByteArray &firstBytes);

    // How many of a file's first bytes hasOverlongFirstSegment() needs: a PFB segment's marker,
    // type and length.
    static constexpr int segmentHeaderLength = 6;

    // True for a Type 1 font in the binary form (PFB) whose first segment claims more bytes than
    // the file holds. FreeType reserves memory for the whole segment before it reads a byte of
    // it, so that a file of a few bytes makes it ask for up to 4 GB at every open, and then
    // gives up on the missing bytes as on any file it does not recognise.
    static bool hasOverlongFirstSegment(const QByteArray &firstBytes, qint64 size);

    // What a file with these first bytes and this size is, whatever its name says. A PFB whose
    // first segment is overlong is of no format that FreeType reads.
    static Verdict verdict(const QByteArray &firstBytes, qint64 size);
    // The same for an open file that starts with these bytes (at least signatureLength of them
    // where the file has them), with the sizes of its tables as its table directory declares
    // them (OversizedTables).
    static Verdict verdict(RegularFile &file, const QByteArray &firstBytes);
    // The same for an open file, whose first bytes are read for it.
    static Verdict verdict(RegularFile &file);

    // The bytes that the table directory of face 0 of an sfnt font (or collection) declares for
    // the tables that FreeType reads whole, or keeps arrays of, when it opens the face: the
    // character maps, the hinting programs and values (`cvt `, `fpgm`, `prep`), the glyph
    // locations and metrics, kerning, names, bitmap and colour indexes, the variation axes.
    // The outlines, bitmaps and layout tables, which FreeType reads a glyph at a time or not at
    // all, are not counted. 0 where the file holds no directory that can be read: FreeType then
    // finds the file damaged itself. What firstBytes holds of the file's start is not read again.
    static qint64 faceTableBytes(RegularFile &file, const QByteArray &firstBytes = QByteArray());
};
