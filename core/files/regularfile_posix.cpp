#include "core/files/regularfile.h"

#include <QFile>

// The system's own calls of RegularFile: opening a file without blocking and checking what was
// opened, its identity, positioned reads and writes.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

void RegularFile::adoptOpenFile()
{
    // Read through the QFile's descriptor, which the QFile closes.
    descriptor = openFile->handle();
    ownsDescriptor = false;
}

void RegularFile::closeFile()
{
    // A QFile made on this object's descriptor leaves it open, and flushes before it goes.
    openFile.reset();
    if (descriptor >= 0 && ownsDescriptor)
        ::close(descriptor);
    descriptor = -1;
}

RegularFile::~RegularFile()
{
    closeFile();
}
