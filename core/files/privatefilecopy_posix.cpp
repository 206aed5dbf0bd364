#include "core/files/privatefilecopy.h"

#include <QByteArray>

#include <algorithm>
#include <utility>
#include <vector>

// The system's own calls of PrivateFileCopy: the source's extents, and on Linux the sealed
// memory file that holds the copy.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/sendfile.h>
#endif

namespace {

// The stretches of a file that hold data, from start to end: the whole file as one where the
// system cannot tell its holes.
using Extents = std::vector<std::pair<qint64, qint64>>;

Extents dataExtents(int fd, qint64 size)
{
    const Extents whole = {{0, size}};
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    // The descriptor's offset is put back afterwards: reads through file() go on from there.
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    Extents extents;
    qint64 at = 0;
    while (at < size) {
        const off_t start = ::lseek(fd, off_t(at), SEEK_DATA);
        if (start < 0) {
            // ENXIO: nothing but a hole from here to the end.
            if (errno != ENXIO)
                extents = whole;
            break;
        }
        const off_t end = ::lseek(fd, start, SEEK_HOLE);
        if (end < 0) {
            extents = whole;
            break;
        }
        if (start >= size)
            break;
        extents.emplace_back(start, std::min(qint64(end), size));
        at = end;
    }
    if (offset >= 0)
        ::lseek(fd, offset, SEEK_SET);
    return extents;
#else
    Q_UNUSED(fd);
    return whole;
#endif
}

} // namespace

qint64 PrivateFileCopy::dataSize(RegularFile &file)
{
    if (!file.isOpen())
        return -1;
    qint64 data = 0;
    for (const auto &[start, end] : dataExtents(file.descriptor, file.openSize))
        data += end - start;
    return data;
}

#ifdef Q_OS_LINUX

namespace {

// Copies the stretches from one descriptor to the same offsets of the other, in the kernel
// (sendfile) where it can and through a buffer where it cannot; false on a failure or once more
// than maxData bytes would be copied. A source that shrinks meanwhile leaves zeros behind.
bool copyExtents(int from, int to, const Extents &extents, qint64 maxData)
{
    std::vector<char> buffer;
    qint64 copied = 0;
    for (const auto &[start, end] : extents) {
        if (end - start > maxData - copied)
            return false;
        if (::lseek(to, off_t(start), SEEK_SET) < 0)
            return false;
        for (qint64 at = start; at < end;) {
            off_t offset = off_t(at);
            ssize_t got = ::sendfile(to, from, &offset,
                                     size_t(std::min(PrivateFileCopy::copyBlock, end - at)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // Not every file system sends: one block through a buffer instead.
                buffer.resize(size_t(PrivateFileCopy::copyBlock));
                do {
                    got =
                        ::pread(from, buffer.data(),
                                size_t(std::min(PrivateFileCopy::copyBlock, end - at)), off_t(at));
                } while (got < 0 && errno == EINTR);
                if (got < 0)
                    return false;
                for (ssize_t done = 0; done < got;) {
                    const ssize_t put =
                        ::pwrite(to, buffer.data() + done, size_t(got - done), off_t(at + done));
                    if (put < 0 && errno == EINTR)
                        continue;
                    if (put <= 0)
                        return false;
                    done += put;
                }
                if (::lseek(to, off_t(at + got), SEEK_SET) < 0)
                    return false;
            }
            if (got == 0)
                return true;
            at += got;
            copied += got;
        }
    }
    return true;
}

} // namespace

// A memory file with the source's content, sealed, or -1. unavailable tells that the system
// offers no memory file that can be opened again by its /proc name (an old kernel, a sandbox
// without /proc), so that a temporary file must do.
static int memoryCopy(int from, qint64 size, qint64 maxData, bool &unavailable)
{
    unavailable = false;
    const int fd = ::memfd_create("quibron-font", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 ||
        ::access(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), R_OK) != 0) {
        unavailable = true;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // The size first: what is not copied stays a hole, and costs no memory.
    if (::ftruncate(fd, off_t(size)) != 0 ||
        !copyExtents(from, fd, dataExtents(from, size), maxData)) {
        ::close(fd);
        return -1;
    }
    // Where the kernel knows seals, not even this process can change the copy any more.
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

#endif

std::unique_ptr<PrivateFileCopy> PrivateFileCopy::make(RegularFile &source, qint64 maxData,
                                                       qint64 size)
{
    // The bound on the data is kept by the copying itself, which looks for the source's holes
    // only once.
    if (!source.isOpen())
        return std::unique_ptr<PrivateFileCopy>(new PrivateFileCopy);
    if (size < 0)
        size = source.size();
#ifdef Q_OS_LINUX
    bool unavailable = false;
    const int fd = memoryCopy(source.handle(), size, maxData, unavailable);
    if (fd >= 0) {
        std::unique_ptr<PrivateFileCopy> copy(new PrivateFileCopy);
        copy->descriptor = fd;
        copy->filePath = QStringLiteral("/proc/self/fd/%1").arg(fd);
        copy->openSize = size;
        copy->openStatus = Status::Open;
        return copy;
    }
    if (!unavailable)
        return std::unique_ptr<PrivateFileCopy>(new PrivateFileCopy);
#endif
    return temporaryCopy(source, maxData, size);
}
