// quibronfacebound: the least that listing a folder of fonts costs, in a process that does
// nothing else: no Qt, no list, no entries in memory beside it. The bench starts it with a file
// that names the font files, one a line, and then writes "run" on its standard input once a
// round. For each, it opens every file with FreeType, reads the face's two names (family and
// style) and releases the face, all under one FreeType library, twice: by path (FreeType maps
// the file) and through blocks of positioned reads, as the scan reads (BlockReader below), the
// first of the two turning from round to round. It answers with the seconds of
// each way and the number of files that either could not open.
#include <ft2build.h>
#include FT_FREETYPE_H

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LibraryRelease
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryRelease>;

struct FaceRelease
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<FT_FaceRec_, FaceRelease>;

struct FileClose
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// The names are read as the scan reads them; their lengths are summed and printed to the
// standard error at the end, so that no compiler leaves the reading out.
size_t nameBytes = 0;

void readNames(const Face &face)
{
    const char *family = face->family_name;
    const char *style = face->style_name;
    nameBytes += (family ? std::char_traits<char>::length(family) : 0) +
                 (style ? std::char_traits<char>::length(style) : 0);
}

// The file read as the scan reads it (FreeTypeStream): the last eight 4 KiB blocks kept, a
// request across a block's end read on its own; positioned reads where the system has them, as
// the scan's file has (core/files/regularfile_posix.cpp).
class BlockReader
{
public:
    explicit BlockReader(const std::string &path)
#ifdef _WIN32
        : file(std::fopen(path.c_str(), "rb"))
    {
        if (file)
            std::setvbuf(file.get(), nullptr, _IONBF, 0);
        if (!file || std::fseek(file.get(), 0, SEEK_END) != 0 ||
            (size = std::ftell(file.get())) < 0)
            size = -1;
    }
#else
        : descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status;
        size = descriptor >= 0 && ::fstat(descriptor, &status) == 0 ? long(status.st_size) : -1;
    }
    ~BlockReader()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
#endif
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    long fileSize() const
    {
        return size;
    }

    unsigned long readAt(unsigned long offset, unsigned char *buffer, unsigned long count)
    {
        const unsigned long blockOffset = offset - offset % blockSize;
        if (offset + count > blockOffset + blockSize)
            return readFile(offset, buffer, count);
        int slot = 0;
        while (slot < keptBlocks && offsets[slot] != long(blockOffset))
            ++slot;
        if (slot == keptBlocks) {
            slot = nextSlot;
            nextSlot = (nextSlot + 1) % keptBlocks;
            lengths[slot] = readFile(blockOffset, blocks + slot * blockSize, blockSize);
            offsets[slot] = long(blockOffset);
        }
        const unsigned long inBlock = offset - blockOffset;
        if (lengths[slot] <= inBlock)
            return 0;
        const unsigned long available = std::min(count, lengths[slot] - inBlock);
        std::memcpy(buffer, blocks + slot * blockSize + inBlock, available);
        return available;
    }

private:
    static constexpr unsigned long blockSize = 4096;
    static constexpr int keptBlocks = 8;

    unsigned long readFile(unsigned long offset, unsigned char *buffer, unsigned long count)
    {
#ifdef _WIN32
        if (std::fseek(file.get(), long(offset), SEEK_SET) != 0)
            return 0;
        return std::fread(buffer, 1, count, file.get());
#else
        const ssize_t got = ::pread(descriptor, buffer, count, off_t(offset));
        return got < 0 ? 0 : static_cast<unsigned long>(got);
#endif
    }

#ifdef _WIN32
    File file;
#else
    int descriptor;
#endif
    long size = -1;
    unsigned char blocks[blockSize * keptBlocks];
    long offsets[keptBlocks] = {-1, -1, -1, -1, -1, -1, -1, -1};
    unsigned long lengths[keptBlocks] = {};
    int nextSlot = 0;
};

// FreeType's read function: a count of 0 asks whether the position can be reached.
unsigned long readBlocks(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                         unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    return static_cast<BlockReader *>(stream->descriptor.pointer)->readAt(offset, buffer, count);
}

bool openMapped(FT_Library library, const std::string &path)
{
    FT_Face opened = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &opened) != 0)
        return false;
    const Face face(opened);
    readNames(face);
    return true;
}

bool openRead(FT_Library library, const std::string &path)
{
    BlockReader reader(path);
    if (reader.fileSize() <= 0)
        return false;
    FT_StreamRec stream = {};
    stream.size = static_cast<unsigned long>(reader.fileSize());
    stream.descriptor.pointer = &reader;
    stream.read = readBlocks;
    FT_Open_Args arguments = {};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = &stream;
    FT_Face opened = nullptr;
    if (FT_Open_Face(library, &arguments, 0, &opened) != 0)
        return false;
    const Face face(opened);
    readNames(face);
    return true;
}

// Seconds for every file, one way; adds the files that way could not open to *unreadable.
double openAll(bool (*open)(FT_Library, const std::string &), const std::vector<std::string> &files,
               int *unreadable)
{
    const auto start = std::chrono::steady_clock::now();
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) {
        *unreadable += int(files.size());
        return 0;
    }
    const Library library(raw);
    for (const std::string &file : files) {
        if (!open(library.get(), file))
            ++*unreadable;
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    return taken.count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: quibronfacebound LIST (one font file a line), then \"run\" lines on "
                     "the standard input\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    std::vector<std::string> files;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty())
            files.push_back(line);
    }
    if (!list.eof() || files.empty()) {
        std::cerr << "quibronfacebound: cannot read the list " << argv[1] << '\n';
        return 1;
    }
    bool mappedFirst = true;
    for (std::string command; std::getline(std::cin, command);) {
        if (command != "run") {
            std::cerr << "quibronfacebound: unknown command \"" << command << "\"\n";
            return 2;
        }
        int unreadable = 0;
        double mapped = 0;
        double read = 0;
        if (mappedFirst) {
            mapped = openAll(openMapped, files, &unreadable);
            read = openAll(openRead, files, &unreadable);
        } else {
            read = openAll(openRead, files, &unreadable);
            mapped = openAll(openMapped, files, &unreadable);
        }
        mappedFirst = !mappedFirst;
        std::printf("%.9f %.9f %d\n", mapped, read, unreadable);
        std::fflush(stdout);
    }
    std::cerr << "quibronfacebound: " << nameBytes << " bytes of names read\n";
    return 0;
}
