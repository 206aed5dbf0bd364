/*
 * Makes new files on top of the per-system open and words the reasons for failures. A temporary
 * copy is read block by block through the source's readAt into a file in the folder that
 * temporaryFolder picks, then opened again by name for reading; createUnique tries random names
 * through the CreateNew open. Both return an object even on failure, so callers must check
 * isOpen() before using it.
 */
#include "core/files/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>
#include <vector>

// What both builds of RegularFile share; the opening and reading are in regularfile_posix.cpp
// or regularfile_portable.cpp.

QIODevice::OpenMode RegularFile::qtMode(Mode mode)
{
    switch (mode) {
    case Mode::Read:
        return QIODevice::ReadOnly;
    case Mode::AppendOrCreate:
        return QIODevice::WriteOnly | QIODevice::Append;
    case Mode::CreateNew:
        break;
    }
    return QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
}

std::unique_ptr<RegularFile> RegularFile::temporaryCopy(RegularFile &source, qint64 maxData,
                                                        qint64 size)
{
    // Starts out as CannotOpen, so every early return below hands back a copy that is not open.
    std::unique_ptr<RegularFile> copy(new RegularFile);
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
        // The source ended before size was reached: the copy keeps what was read, and openSize
        // below takes its real length.
        if (got == 0)
            break;
        if (temporary->write(buffer.data(), got) != got)
            return copy;
        at += got;
    }
    // The bytes must leave this object's buffer before a second QFile opens the name, or that one
    // could see a shorter file.
    if (!temporary->flush())
        return copy;
    copy->openFile = std::make_unique<QFile>(temporary->fileName());
    if (!copy->openFile->open(QIODevice::ReadOnly))
        return copy;
    copy->adoptOpenFile();
    copy->filePath = temporary->fileName();
    copy->openSize = copy->openFile->size();
    // QTemporaryFile removes its file when destroyed, so the copy must own it for as long as
    // path() is to lead anywhere.
    copy->temporaryFile = std::move(temporary);
    copy->openStatus = Status::Open;
    return copy;
}

QString RegularFile::temporaryFolder()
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

std::unique_ptr<RegularFile> RegularFile::createUnique(const QString &folder, const QString &prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::unique_ptr<RegularFile> file;
    // A name that is taken, by anything at all, is passed over; any other failure is the
    // folder's own and comes again with every name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = folder + QLatin1Char('/') + prefix;
        // The string holds 26 + 26 + 10 = 62 characters, so the index runs from 0 to 61 and never
        // reaches the closing null.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        file = std::make_unique<RegularFile>(name, Mode::CreateNew);
        // exists() follows links and is false for one that leads nowhere; without isSymLink() such
        // a taken name would end the search as if the folder had failed.
        const QFileInfo taken(name);
        if (file->isOpen() || !(taken.exists() || taken.isSymLink()))
            break;
    }
    return file;
}

bool RegularFile::Identity::operator==(const Identity &other) const
{
    // Two default identities are equal, both with size -1, so equality means an unchanged file
    // only when isValid() holds too.
    return device == other.device && inode == other.inode && path == other.path &&
           size == other.size && modified == other.modified && changed == other.changed;
}

QString RegularFile::errorString() const
{
    switch (openStatus) {
    case Status::Open:
        if (!writeFailed)
            return QString();
        // The portable write() sets writeFailed but no error number; the reason then comes from
        // the QFile.
        if (error != 0)
            return qt_error_string(error);
        return openFile ? openFile->errorString() : QString();
    case Status::NotRegular:
        return QCoreApplication::translate("RegularFile", "It is not a regular file.");
    case Status::CannotOpen:
        break;
    }
    if (error != 0)
        return qt_error_string(error);
    return openFile ? openFile->errorString() : QString();
}
