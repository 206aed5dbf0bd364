#include "core/files/stagedfile.h"

#include <QFileInfo>
#include <QRandomGenerator>

// What both builds of StagedFile share; the move and the removal are in stagedfile_posix.cpp or
// stagedfile_portable.cpp.

StagedFile::StagedFile(const QString &path) : RegularFile(path, Mode::CreateNew) {}

std::unique_ptr<StagedFile> StagedFile::create(const QString &folder, const QString &prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::unique_ptr<StagedFile> file;
    // A name that is taken, by anything at all, is passed over; any other failure is the
    // folder's own and comes again with every name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = folder + QLatin1Char('/') + prefix;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        file.reset(new StagedFile(name));
        const QFileInfo taken(name);
        if (file->isOpen() || !(taken.exists() || taken.isSymLink()))
            break;
    }
    return file;
}
