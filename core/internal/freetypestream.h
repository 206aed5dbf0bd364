#pragma once

#include <QByteArray>

#include <ft2build.h>
#include FT_FREETYPE_H

class RegularFile;

// A FreeType stream that reads an opened file through positioned reads. FT_New_Face would map
// the file instead, and a file that another program truncates while it is mapped ends the
// process with SIGBUS; through reads, a file that shrinks only gives fewer bytes, which FreeType
// reports as an error. The file and this stream must outlive every face opened on it.
//
// FreeType asks for a few bytes at a time (a table directory entry, one field), dozens of times
// for one face, going back and forth between a few tables; the stream keeps the blocks it read
// last and answers small reads from them.
//
// It reads no more than readLimit bytes of the file in all: FreeType reads some tables whole,
// however long the file says they are, and past the limit it gets nothing more, which it reports
// as an error.
class FreeTypeStream
{
public:
    // blockMemory, when given, holds the blocks instead of memory of the stream's own: a caller
    // that reads many files one after the other (a folder scan) keeps one for all of them, and
    // every file is read into memory that is already at hand. Its content is never read before
    // this stream has written it.
    FreeTypeStream(RegularFile &file, qint64 readLimit, QByteArray *blockMemory = nullptr);
    FreeTypeStream(const FreeTypeStream &) = delete;
    FreeTypeStream &operator=(const FreeTypeStream &) = delete;

    // The arguments of FT_Open_Face that read face data from this stream.
    FT_Open_Args openArgs();
    // Up to length of the file's first bytes, fewer where the file is shorter, read as FreeType
    // reads them: the block they come from is kept for FreeType's own first reads.
    QByteArray firstBytes(int length);

private:
    static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                              unsigned long count);
    unsigned long readAt(unsigned long offset, unsigned char *buffer, unsigned long count);

    // The file is read in aligned blocks of this size, of which the last few read are kept;
    // a read that does not fit in one block goes straight to the caller's buffer.
    static constexpr qint64 blockSize = 4096;
    static constexpr int keptBlocks = 8;

    // Reads the file, within what is left of the limit.
    qint64 readFile(qint64 offset, char *buffer, qint64 length);

    FT_StreamRec stream;
    RegularFile &file;
    qint64 readLeft;
    // keptBlocks blocks side by side, in ownBlocks or the caller's memory; each slot's file
    // offset (-1: empty) and valid length, shorter than blockSize where the file ended.
    QByteArray ownBlocks;
    QByteArray &blocks;
    qint64 blockOffsets[keptBlocks];
    qint64 blockLengths[keptBlocks];
    int nextSlot = 0;
};
