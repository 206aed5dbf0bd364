#include "core/files/stagedfile.h"

#include <QFile>

// The system's own calls of StagedFile: the move by the open descriptor, which never replaces
// anything, and the removal by the file's own name.
#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <unistd.h>

bool StagedFile::removeOwnName()
{
    // There is no removal that asks what it removes: between the look and the removal, only a
    // program racing for this very name, which it never saw before, could step in.
    return isAt(filePath) && ::unlink(QFile::encodeName(filePath).constData()) == 0;
}

bool StagedFile::moveTo(const QString &destination, QString *reason)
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
        *reason = tr("another program put a file under that name");
        removeOwnName();
        return false;
    }
    removeOwnName();
    filePath = destination;
    return true;
}
