#include "regularfile.h"

#include <QCoreApplication>
#include <QFileInfo>

// The only place where the program opens files through the system's own calls; other systems
// get the plain Qt fallback below, which checks the path before opening it.
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QIODevice::OpenMode qtMode(RegularFile::Mode mode)
{
    return mode == RegularFile::Mode::Read ? QIODevice::OpenMode(QIODevice::ReadOnly)
                                           : QIODevice::WriteOnly | QIODevice::Append;
}

} // namespace

#ifdef Q_OS_UNIX

RegularFile::RegularFile(const QString &path, Mode mode) : filePath(path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // A first look at the path, which never blocks: a device found here is not even opened,
    // since opening some has effects of its own. A missing file is left to the open.
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        openStatus = Status::NotRegular;
        return;
    }

    // O_NONBLOCK: opening a pipe must not wait for its other end. O_NOCTTY: a terminal put in
    // the file's place must not become the process's controlling terminal.
    int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    flags |= mode == Mode::Read ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT;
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
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1 ||
        !openFile.open(fd, qtMode(mode), QFileDevice::AutoCloseHandle)) {
        error = errno;
        ::close(fd);
        return;
    }
    openSize = info.st_size;
    openStatus = Status::Open;
}

int RegularFile::handle() const
{
    return isOpen() ? openFile.handle() : -1;
}

qint64 RegularFile::readAt(qint64 offset, char *buffer, qint64 length)
{
    if (!isOpen() || offset < 0 || length < 0)
        return -1;
    qint64 done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(openFile.handle(), buffer + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

#else

RegularFile::RegularFile(const QString &path, Mode mode) : filePath(path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        openStatus = Status::NotRegular;
        return;
    }
    openFile.setFileName(path);
    if (!openFile.open(qtMode(mode)))
        return;
    openSize = openFile.size();
    openStatus = Status::Open;
}

int RegularFile::handle() const
{
    return isOpen() ? openFile.handle() : -1;
}

qint64 RegularFile::readAt(qint64 offset, char *buffer, qint64 length)
{
    if (!isOpen() || offset < 0 || length < 0 || !openFile.seek(offset))
        return -1;
    return openFile.read(buffer, length);
}

#endif

RegularFile::~RegularFile() = default;

QString RegularFile::errorString() const
{
    switch (openStatus) {
    case Status::Open:
        return QString();
    case Status::NotRegular:
        return QCoreApplication::translate("RegularFile", "It is not a regular file.");
    case Status::CannotOpen:
        break;
    }
    if (error != 0)
        return qt_error_string(error);
    return openFile.errorString();
}
