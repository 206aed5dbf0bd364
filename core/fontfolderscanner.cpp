#include "fontfolderscanner.h"

#include "freetypeface.h"
#include "freetypelibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <optional>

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
    // The listing brings each entry's file type along, so telling a file from a pipe below
    // costs no second look at the file system.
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
        // The listing keeps a link to a pipe or a device, and opening a pipe blocks FreeType
        // for good: only a regular file, or a link to one, is opened.
        std::optional<FreeTypeFace> face;
        if (info.isFile())
            face.emplace(library->get(), QFile::encodeName(entry.path).constData());
        if (face && *face) {
            entry.family = QString::fromLatin1((*face)->family_name);
            entry.styleName = QString::fromLatin1((*face)->style_name);
            // At most one face is open at a time.
            entry.doneError = face->done();
        } else {
            entry.openError = face ? face->error() : FT_Err_Cannot_Open_Resource;
        }
        entries.append(entry);
    }
    return entries;
}
