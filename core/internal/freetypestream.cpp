#include "core/internal/freetypestream.h"

#include "core/files/regularfile.h"

#include <QtGlobal>

#include <cstring>
#include <limits>

FreeTypeStream::FreeTypeStream(RegularFile &file, qint64 readLimit, QByteArray *blockMemory)
    : stream(), file(file), readLeft(readLimit), blocks(blockMemory ? *blockMemory : ownBlocks)
{
    // FreeType keeps sizes in an unsigned long, which has 32 bits on Windows.
    const qint64 size = qMax(file.size(), qint64(0));
    stream.size = quint64(size) > std::numeric_limits<unsigned long>::max()
                      ? std::numeric_limits<unsigned long>::max()
                      : static_cast<unsigned long>(size);
    stream.descriptor.pointer = this;
    stream.read = &FreeTypeStream::read;
    // The file closes with its own holder, after the face.
    stream.close = nullptr;
    for (int slot = 0; slot < keptBlocks; ++slot) {
        blockOffsets[slot] = -1;
        blockLengths[slot] = 0;
    }
}

FT_Open_Args FreeTypeStream::openArgs()
{
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    return args;
}

QByteArray FreeTypeStream::firstBytes(int length)
{
    QByteArray bytes(qMax(length, 0), Qt::Uninitialized);
    bytes.truncate(qsizetype(
        readAt(0, reinterpret_cast<unsigned char *>(bytes.data()), (unsigned long)(bytes.size()))));
    return bytes;
}

unsigned long FreeTypeStream::read(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                                   unsigned long count)
{
    // A count of 0 asks whether the position can be reached; anything but 0 is an error.
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    return static_cast<FreeTypeStream *>(stream->descriptor.pointer)->readAt(offset, buffer, count);
}

unsigned long FreeTypeStream::readAt(unsigned long offset, unsigned char *buffer,
                                     unsigned long count)
{
    const qint64 start = qint64(offset);
    const qint64 length = qint64(count);
    const qint64 blockOffset = start - start % blockSize;
    if (start + length > blockOffset + blockSize) {
        const qint64 got = readFile(start, reinterpret_cast<char *>(buffer), length);
        // Fewer bytes than asked (none on a failure) tell FreeType that the data is not there.
        return got < 0 ? 0 : static_cast<unsigned long>(got);
    }

    int slot = 0;
    while (slot < keptBlocks && blockOffsets[slot] != blockOffset)
        ++slot;
    if (slot == keptBlocks) {
        if (blocks.size() < blockSize * keptBlocks)
            blocks.resize(blockSize * keptBlocks);
        slot = nextSlot;
        nextSlot = (nextSlot + 1) % keptBlocks;
        const qint64 got = readFile(blockOffset, blocks.data() + slot * blockSize, blockSize);
        blockOffsets[slot] = got < 0 ? -1 : blockOffset;
        blockLengths[slot] = qMax(got, qint64(0));
    }
    // A block ends early where the file ends: then fewer bytes than asked.
    const qint64 available = qMin(length, blockLengths[slot] - (start - blockOffset));
    if (available <= 0)
        return 0;
    std::memcpy(buffer, blocks.constData() + slot * blockSize + (start - blockOffset),
                size_t(available));
    return static_cast<unsigned long>(available);
}

qint64 FreeTypeStream::readFile(qint64 offset, char *buffer, qint64 length)
{
    // A read that would go past the limit is refused whole, before anything is read.
    if (length > readLeft)
        return -1;
    const qint64 got = file.readAt(offset, buffer, length);
    readLeft -= qMax(got, qint64(0));
    return got;
}
