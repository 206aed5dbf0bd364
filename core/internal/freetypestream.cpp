#include "freetypestream.h"

#include "regularfile.h"

#include <QtGlobal>

#include <limits>

FreeTypeStream::FreeTypeStream(RegularFile &file) : stream()
{
    // FreeType keeps sizes in an unsigned long, which has 32 bits on Windows.
    const qint64 size = qMax(file.size(), qint64(0));
    stream.size = quint64(size) > std::numeric_limits<unsigned long>::max()
                      ? std::numeric_limits<unsigned long>::max()
                      : static_cast<unsigned long>(size);
    stream.descriptor.pointer = &file;
    stream.read = &FreeTypeStream::read;
    // The file closes with its own holder, after the face.
    stream.close = nullptr;
}

FT_Open_Args FreeTypeStream::openArgs()
{
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    return args;
}

unsigned long FreeTypeStream::read(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                                   unsigned long count)
{
    // A count of 0 asks whether the position can be reached; anything but 0 is an error.
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    auto *file = static_cast<RegularFile *>(stream->descriptor.pointer);
    const qint64 got =
        file->readAt(qint64(offset), reinterpret_cast<char *>(buffer), qint64(count));
    // Fewer bytes than asked (none on a failure) tell FreeType that the data is not there.
    return got < 0 ? 0 : static_cast<unsigned long>(got);
}
