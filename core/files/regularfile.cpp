#include "core/files/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>
#include <vector>

// What both builds of RegularFile share; the opening and reading are in regularfile_posix.cpp
// or regularfile_portable.cpp.

std::unique_ptr<RegularFile> RegularFile::temporaryCopy(RegularFile &source, qint64 maxData,
                                                        qint64 size)
{
    std::unique_ptr<RegularFile> copy(new RegularFile);
    if (!source.isOpen() || size < 0 || size > maxData)
        return copy;
    auto temporary =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quibron-XXXXXX"));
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

bool RegularFile::Identity::operator==(const Identity &other) const
{
    return device == other.device && inode == other.inode && path == other.path &&
           size == other.size && modified == other.modified && changed == other.changed;
}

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
    return openFile ? openFile->errorString() : QString();
}
