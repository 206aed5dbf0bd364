/*
 * Puts a folder, a pipe or a link at a path, with a link's target beside it under a name derived
 * from that path.
 */
#include "tests/support/notregularentry.h"

#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

bool makeNotRegularEntry(NotRegularEntry entry, const QString &path)
{
    const QString target = linkTargetOf(path);
    switch (entry) {
    case NotRegularEntry::Folder:
        return QDir().mkdir(path);
    case NotRegularEntry::Fifo:
        return makeFifo(path);
#ifdef Q_OS_UNIX
    case NotRegularEntry::LinkToFifo:
        // The target comes first, and the link is skipped when the target fails.
        return makeFifo(target) && QFile::link(target, path);
    case NotRegularEntry::LinkToFile:
        return writeFile(target, QByteArray()) && QFile::link(target, path);
    case NotRegularEntry::DanglingLink:
        // A symbolic link can be made without its target, which is left absent here.
        return QFile::link(target, path);
#else
    // Elsewhere QFile::link makes a shortcut, which is a regular file.
    case NotRegularEntry::LinkToFifo:
    case NotRegularEntry::LinkToFile:
    case NotRegularEntry::DanglingLink:
        return false;
#endif
    }
    return false;
}

QString linkTargetOf(const QString &path)
{
    return path + QStringLiteral(".target");
}
