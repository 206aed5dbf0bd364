#include "fontfolderscanner.h"

#include "fontfilelimits.h"
#include "freetypeface.h"
#include "freetypelibrary.h"
#include "freetypestream.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

// The text after the last "." of a file name; empty when there is none.
QStringView suffixOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
}

} // namespace

FontFolderScanner::FontFolderScanner() : library(std::make_unique<FreeTypeLibrary>()) {}

FontFolderScanner::~FontFolderScanner() = default;

int FontFolderScanner::initError() const
{
    return library->error();
}

QStringList FontFolderScanner::acceptedSuffixes()
{
    return QStringLiteral("ttf,bin,TTF,BIN,pfa,pfb,PFA,PFB").split(QLatin1Char(','));
}

QString FontFolderScanner::joinPath(const QString &folder, const QString &fileName)
{
    const bool endsWithSeparator =
        folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
    return QDir::toNativeSeparators(endsWithSeparator ? folder + fileName
                                                      : folder + QLatin1Char('/') + fileName);
}

QList<FontEntry> FontFolderScanner::scan(const QString &folder) const
{
    if (!*library)
        return {};
    // An empty folder string would list the current directory; it names no folder at all.
    const QFileInfoList listing =
        folder.isEmpty()
            ? QFileInfoList()
            : QDir(folder).entryInfoList(QDir::AllEntries, QDir::DirsFirst | QDir::Name);
    const QStringList suffixes = acceptedSuffixes();

    QList<FontEntry> entries;
    for (const QFileInfo &info : listing) {
        FontEntry entry;
        entry.fileName = info.fileName();
        const QStringView suffix = suffixOf(entry.fileName);
        if (suffix.isEmpty() || !suffixes.contains(suffix))
            continue;

        entry.path = joinPath(folder, entry.fileName);
        readFaceNames(entry);
        entries.append(entry);
    }
    return entries;
}

void FontFolderScanner::readFaceNames(FontEntry &entry) const
{
    // One open, which refuses anything but a regular file without blocking on a pipe; FreeType
    // then reads that same open file, so a pipe renamed over the path later is never read.
    RegularFile file(entry.path, RegularFile::Mode::Read);
    if (!file) {
        entry.openError = FT_Err_Cannot_Open_Resource;
        return;
    }
    // FreeType would read and parse such a file whole, for seconds and gigabytes. Only a file
    // past the bound needs its first bytes looked at.
    if (file.size() > FontFileLimits::maxType1Size) {
        QByteArray firstBytes(FontFileLimits::type1SignatureLength, Qt::Uninitialized);
        firstBytes.truncate(qMax(file.readAt(0, firstBytes.data(), firstBytes.size()), qint64(0)));
        if (FontFileLimits::isOversizedType1(firstBytes, file.size())) {
            entry.openError = FT_Err_Array_Too_Large;
            return;
        }
    }

    FreeTypeStream stream(file);
    FreeTypeFace face(library->get(), stream.openArgs());
    if (!face) {
        entry.openError = face.error();
        return;
    }
    entry.family = QString::fromLatin1(face->family_name);
    entry.styleName = QString::fromLatin1(face->style_name);
    // At most one face is open at a time.
    entry.doneError = face.done();
}
