#include "core/files/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// RegularFile with Qt alone, for systems without the POSIX calls of regularfile_posix.cpp: the
// path is looked at before it is opened, so a pipe put in the file's place between the look and
// the open is not refused; the private copy is a temporary file.

namespace {

QIODevice::OpenMode qtMode(RegularFile::Mode mode)
{
    return mode == RegularFile::Mode::Read ? QIODevice::OpenMode(QIODevice::ReadOnly)
                                           : QIODevice::WriteOnly | QIODevice::Append;
}

} // namespace

bool RegularFile::isPortableBuild()
{
    return true;
}

RegularFile::RegularFile(const QString &path, Mode mode) : filePath(path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        openStatus = Status::NotRegular;
        return;
    }
    openFile = std::make_unique<QFile>(path);
    if (!openFile->open(qtMode(mode)))
        return;
    openSize = openFile->size();
    openStatus = Status::Open;
}

QFile &RegularFile::file()
{
    if (!openFile)
        openFile = std::make_unique<QFile>();
    return *openFile;
}

int RegularFile::handle() const
{
    return isOpen() ? openFile->handle() : -1;
}

qint64 RegularFile::readAt(qint64 offset, char *buffer, qint64 length)
{
    if (!isOpen() || offset < 0 || length < 0 || !openFile->seek(offset))
        return -1;
    return openFile->read(buffer, length);
}

qint64 RegularFile::dataSize()
{
    return isOpen() ? openSize : -1;
}

std::unique_ptr<RegularFile> RegularFile::privateCopy(RegularFile &source, qint64 maxData)
{
    return temporaryCopy(source, maxData);
}

void RegularFile::adoptOpenFile() {}

RegularFile::~RegularFile()
{
    // Closed before a temporary copy is removed: some systems keep an open file from removal.
    openFile.reset();
}
