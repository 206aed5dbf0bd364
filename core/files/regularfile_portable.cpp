#include "core/files/regularfile.h"

#include <QDateTime>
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

// Looked at by path: without an inode to tell, the path names the file.
RegularFile::Identity identityOf(const QFileInfo &info)
{
    RegularFile::Identity identity;
    if (!info.isFile())
        return identity;
    identity.path = info.absoluteFilePath();
    identity.size = info.size();
    identity.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    identity.changed = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return identity;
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
    openIdentity = identityOf(info);
    openStatus = Status::Open;
}

RegularFile::Identity RegularFile::currentIdentity() const
{
    return isOpen() ? identityOf(QFileInfo(filePath)) : Identity();
}

QFile &RegularFile::file()
{
    if (!openFile)
        openFile = std::make_unique<QFile>();
    return *openFile;
}

int RegularFile::handle()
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

std::unique_ptr<RegularFile> RegularFile::privateCopy(RegularFile &source, qint64 maxData,
                                                      qint64 size)
{
    return temporaryCopy(source, maxData, size < 0 ? source.size() : size);
}

void RegularFile::adoptOpenFile() {}

bool RegularFile::makeBlocking()
{
    return true;
}

RegularFile::~RegularFile()
{
    // Closed before a temporary copy is removed: some systems keep an open file from removal.
    openFile.reset();
}
