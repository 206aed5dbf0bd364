#include "core/files/regularfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// RegularFile with Qt alone, for systems without the POSIX calls of regularfile_posix.cpp: the
// path is looked at before it is opened, so a pipe put in the file's place between the look and
// the open is not refused; the private copy is a temporary file. In the same way a name is looked
// at before a file is moved to it or removed from it, and a file put there between the look and
// the move or the removal is not told apart.

namespace {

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

RegularFile::Identity RegularFile::identityAt(const QString &path)
{
    const QFileInfo info(path);
    Identity identity;
    identity.path = info.canonicalFilePath();
    if (identity.path.isEmpty())
        return identity;
    identity.size = info.size();
    identity.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    identity.changed = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return identity;
}

RegularFile::RegularFile(const QString &path, Mode mode) : filePath(path)
{
    const QFileInfo info(path);
    if (mode != Mode::CreateNew && info.exists() && !info.isFile()) {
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

bool RegularFile::write(const char *data, qint64 length)
{
    if (!isOpen())
        return false;
    // Qt reports no error for a write that the system took in part: the write of the rest fails
    // with the system's reason.
    for (qint64 done = 0; done < length;) {
        const qint64 put = openFile->write(data + done, length - done);
        if (put <= 0) {
            writeFailed = true;
            return false;
        }
        done += put;
    }
    return true;
}

bool RegularFile::isAt(const QString &name) const
{
    // Qt alone cannot tell two files under one name apart. Windows keeps an open file's name
    // from being removed or replaced, so there the name is this file while it is open. Elsewhere
    // the closest Qt comes is the size and the modification time of the open file, as its handle
    // tells them, against those of the file under the name: a file that another program put
    // there with the same size and time is not told apart.
    if (isOpen() && openFile->isOpen())
        openFile->flush();
    const QFileInfo info(name);
    if (!isOpen() || !info.isFile() || info.isSymLink() ||
        info.absoluteFilePath() != QFileInfo(filePath).absoluteFilePath())
        return false;
    if (!openFile->isOpen())
        return true;
    return info.size() == openFile->size() &&
           info.lastModified() == openFile->fileTime(QFileDevice::FileModificationTime);
}

bool RegularFile::removeOwnName()
{
    return isAt(filePath) && openFile->remove();
}

bool RegularFile::moveTo(const QString &destination, QString *reason)
{
    if (!isOpen())
        return false;
    // QFile::rename refuses a name that leads to a file, but not a link that leads nowhere, and
    // where the system refuses the move it copies instead, through whatever is at the name.
    const QFileInfo target(destination);
    if (target.exists() || target.isSymLink()) {
        *reason = QCoreApplication::translate("RegularFile", "File exists");
        return false;
    }
    // Qt renames a file by its name alone: only while the name still looks like this file.
    if (!isAt(filePath)) {
        *reason = QCoreApplication::translate("RegularFile",
                                              "another program put a file under that name");
        return false;
    }
    // It closes the file first.
    if (!openFile->rename(destination)) {
        *reason = openFile->errorString();
        return false;
    }
    filePath = destination;
    return true;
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
