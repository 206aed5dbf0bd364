#include "core/files/regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>
#include <vector>

// The only place where the program calls the system itself: opening a file without blocking and
// checking what was opened, positioned reads, and the private copies that GD draws from (a
// sealed memory file on Linux).
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/sendfile.h>
#endif

namespace {

// The stretches of a file that hold data, from start to end: the whole file as one where the
// system cannot tell its holes.
using Extents = std::vector<std::pair<qint64, qint64>>;

RegularFile::Identity identityOf(const struct stat &info)
{
    RegularFile::Identity identity;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
#ifdef Q_OS_DARWIN
    const struct timespec &modified = info.st_mtimespec;
    const struct timespec &changed = info.st_ctimespec;
#else
    const struct timespec &modified = info.st_mtim;
    const struct timespec &changed = info.st_ctim;
#endif
    identity.modified = qint64(modified.tv_sec) * 1000000000 + modified.tv_nsec;
    identity.changed = qint64(changed.tv_sec) * 1000000000 + changed.tv_nsec;
    return identity;
}

} // namespace

bool RegularFile::isPortableBuild()
{
    return false;
}

RegularFile::Identity RegularFile::identityAt(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Identity();
    return identityOf(info);
}

RegularFile::RegularFile(const QString &path, Mode mode) : filePath(path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // A first look at the path, which never blocks: a device found here is not even opened,
    // since opening some has effects of its own. A missing file is left to the open, and so is
    // everything when a new file is made: that open refuses whatever is there.
    if (mode != Mode::CreateNew && ::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        openStatus = Status::NotRegular;
        return;
    }

    // O_NONBLOCK: opening a pipe must not wait for its other end. O_NOCTTY: a terminal put in
    // the file's place must not become the process's controlling terminal.
    int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::AppendOrCreate:
        flags |= O_WRONLY | O_APPEND | O_CREAT;
        break;
    case Mode::CreateNew:
        // O_EXCL: not even a link is followed; the file is made here or not at all.
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return;
    }

    // The check that counts: made on the descriptor, so it holds for what was opened even when
    // the path was swapped after the look above.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        openStatus = Status::NotRegular;
        return;
    }
    // O_NONBLOCK stays until a read answers that it would block (Linux never does so for a
    // regular file) or the descriptor is handed to other code: two system calls fewer for each
    // of the thousands of files a folder scan opens, and a read that stops short is never taken
    // for the end of a good font.
    nonBlocking = true;
    descriptor = fd;
    descriptorMode = mode;
    openSize = info.st_size;
    openIdentity = identityOf(info);
    openStatus = Status::Open;
}

RegularFile::Identity RegularFile::currentIdentity() const
{
    struct stat info;
    if (!isOpen() || ::fstat(descriptor, &info) != 0)
        return Identity();
    return identityOf(info);
}

bool RegularFile::makeBlocking()
{
    if (!nonBlocking)
        return true;
    const int status = ::fcntl(descriptor, F_GETFL);
    if (status == -1 || ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) == -1)
        return false;
    nonBlocking = false;
    return true;
}

QFile &RegularFile::file()
{
    if (isOpen())
        makeBlocking();
    if (!openFile) {
        openFile = std::make_unique<QFile>();
        // The descriptor stays this object's, closed by the destructor after the QFile.
        if (isOpen())
            openFile->open(descriptor, qtMode(descriptorMode) & ~QIODevice::NewOnly,
                           QFileDevice::DontCloseHandle);
    }
    return *openFile;
}

int RegularFile::handle()
{
    if (isOpen())
        makeBlocking();
    return isOpen() ? descriptor : -1;
}

qint64 RegularFile::readAt(qint64 offset, char *buffer, qint64 length)
{
    if (!isOpen() || offset < 0 || length < 0)
        return -1;
    qint64 done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(descriptor, buffer + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && nonBlocking && makeBlocking())
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool RegularFile::write(const char *data, qint64 length)
{
    if (!isOpen())
        return false;
    // The system may take fewer bytes than it was given; the call that takes none says why.
    for (qint64 done = 0; done < length;) {
        const ssize_t put = ::write(descriptor, data + done, size_t(length - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            error = put < 0 ? errno : ENOSPC;
            writeFailed = true;
            return false;
        }
        done += put;
    }
    return true;
}

bool RegularFile::isAt(const QString &name) const
{
    struct stat opened;
    struct stat named;
    return isOpen() && ::fstat(descriptor, &opened) == 0 &&
           ::lstat(QFile::encodeName(name).constData(), &named) == 0 && S_ISREG(named.st_mode) &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool RegularFile::removeOwnName()
{
    // There is no removal that asks what it removes: between the look and the removal, only a
    // program racing for this very name, which it never saw before, could step in.
    return isAt(filePath) && ::unlink(QFile::encodeName(filePath).constData()) == 0;
}

bool RegularFile::moveTo(const QString &destination, QString *reason)
{
    if (!isOpen())
        return false;
    const QByteArray from = QFile::encodeName(filePath);
    const QByteArray to = QFile::encodeName(destination);
    // A second name for the open file itself, given through its descriptor, and only where
    // nothing has the name yet: whatever another program has put under the file's own name
    // meanwhile is never what gets the destination's name.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor);
    int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW);
    int linkError = linked == 0 ? 0 : errno;
    // Without /proc (a system that hides it, or has none): by the file's own name, while that
    // is still this file.
    if (linked != 0 && linkError == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        linked = isAt(filePath) ? ::link(from.constData(), to.constData()) : -1;
        linkError = linked == 0 ? 0 : isAt(filePath) ? errno : ENOENT;
    }
    bool moved = linked == 0;
#ifdef RENAME_NOREPLACE
    // Where the file system has no links (FAT, some network file systems), a move that never
    // replaces anything, by name, while the name is still this file.
    if (!moved && (linkError == EPERM || linkError == EOPNOTSUPP || linkError == ENOSYS) &&
        isAt(filePath)) {
        moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                            RENAME_NOREPLACE) == 0;
        linkError = moved ? 0 : errno;
    }
#endif
    if (!moved) {
        *reason = qt_error_string(linkError);
        return false;
    }
    // The name is this file, as far as anyone can tell afterwards: a program that renamed
    // something onto it since has taken it.
    if (!isAt(destination)) {
        *reason = QCoreApplication::translate("RegularFile",
                                              "another program put a file under that name");
        removeOwnName();
        return false;
    }
    removeOwnName();
    filePath = destination;
    return true;
}

namespace {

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

qint64 RegularFile::dataSize()
{
    if (!isOpen())
        return -1;
    qint64 data = 0;
    for (const auto &[start, end] : dataExtents(descriptor, openSize))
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
            ssize_t got =
                ::sendfile(to, from, &offset, size_t(std::min(RegularFile::copyBlock, end - at)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // Not every file system sends: one block through a buffer instead.
                buffer.resize(size_t(RegularFile::copyBlock));
                do {
                    got = ::pread(from, buffer.data(),
                                  size_t(std::min(RegularFile::copyBlock, end - at)), off_t(at));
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

std::unique_ptr<RegularFile> RegularFile::privateCopy(RegularFile &source, qint64 maxData,
                                                      qint64 size)
{
    // The bound on the data is kept by the copying itself, which looks for the source's holes
    // only once.
    if (!source.isOpen())
        return std::unique_ptr<RegularFile>(new RegularFile);
    if (size < 0)
        size = source.size();
#ifdef Q_OS_LINUX
    bool unavailable = false;
    const int fd = memoryCopy(source.handle(), size, maxData, unavailable);
    if (fd >= 0) {
        std::unique_ptr<RegularFile> copy(new RegularFile);
        copy->descriptor = fd;
        copy->filePath = QStringLiteral("/proc/self/fd/%1").arg(fd);
        copy->openSize = size;
        copy->openStatus = Status::Open;
        return copy;
    }
    if (!unavailable)
        return std::unique_ptr<RegularFile>(new RegularFile);
#endif
    return temporaryCopy(source, maxData, size);
}

void RegularFile::adoptOpenFile()
{
    // Read through the QFile's descriptor, which the QFile closes.
    descriptor = openFile->handle();
    ownsDescriptor = false;
}

RegularFile::~RegularFile()
{
    // Closed before a temporary copy is removed. A QFile made on this object's descriptor leaves
    // it open, and flushes before it goes.
    openFile.reset();
    if (descriptor >= 0 && ownsDescriptor)
        ::close(descriptor);
}
