#include "core/files/privatefilecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>
#include <vector>

// What both builds of PrivateFileCopy share: the copy in a temporary file and the folder it goes
// into; the memory file and the extents are in privatefilecopy_posix.cpp.

PrivateFileCopy::PrivateFileCopy() = default;

PrivateFileCopy::~PrivateFileCopy()
{
    // Closed before a temporary copy is removed: some systems keep an open file from removal.
    closeFile();
}

std::unique_ptr<PrivateFileCopy> PrivateFileCopy::temporaryCopy(RegularFile &source, qint64 maxData,
                                                                qint64 size)
{
    std::unique_ptr<PrivateFileCopy> copy(new PrivateFileCopy);
    if (!source.isOpen() || size < 0 || size > maxData)
        return copy;
    const QString folder = temporaryFolder();
    if (folder.isEmpty())
        return copy;
    auto temporary = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/quibron-XXXXXX"));
    if (!temporary->open())
        return copy;
    std::vector<char> buffer(static_cast<size_t>(copyBlock));
    for (qint64 at = 0; at < size;) {
        const qint64 got = source.readAt(at, buffer.data(), std::min(copyBlock, size - at));
        if (got < 0)
            return copy;
        if (got == 0)
            break;
        if (temporary->write(buffer.data(), got) != got)
            return copy;
        at += got;
    }
    if (!temporary->flush())
        return copy;
    copy->openFile = std::make_unique<QFile>(temporary->fileName());
    if (!copy->openFile->open(QIODevice::ReadOnly))
        return copy;
    copy->adoptOpenFile();
    copy->filePath = temporary->fileName();
    copy->openSize = copy->openFile->size();
    copy->temporaryFile = std::move(temporary);
    copy->openStatus = Status::Open;
    return copy;
}

QString PrivateFileCopy::temporaryFolder()
{
    // The runtime folder is this user's own; the temporary folder is whatever TMPDIR names, which
    // may be missing; the folder of the user's font folder is there whenever fonts are.
    const QStringList candidates{
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QDir::tempPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const QFileInfo info(candidate);
        if (info.isDir() && info.isWritable() && !QDir(candidate).isRoot())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return QString();
}
