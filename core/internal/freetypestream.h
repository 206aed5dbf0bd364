#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

class RegularFile;

// A FreeType stream that reads an opened file through positioned reads. FT_New_Face would map
// the file instead, and a file that another program truncates while it is mapped ends the
// process with SIGBUS; through reads, a file that shrinks only gives fewer bytes, which FreeType
// reports as an error. The file and this stream must outlive every face opened on it.
class FreeTypeStream
{
public:
    explicit FreeTypeStream(RegularFile &file);
    FreeTypeStream(const FreeTypeStream &) = delete;
    FreeTypeStream &operator=(const FreeTypeStream &) = delete;

    // The arguments of FT_Open_Face that read face data from this stream.
    FT_Open_Args openArgs();

private:
    static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                              unsigned long count);

    FT_StreamRec stream;
};
