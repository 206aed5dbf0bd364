#include "core/fonts/fontfolderscanner.h"

#include "core/files/regularfile.h"
#include "core/fonts/fontfilelimits.h"
#include "core/internal/freetypeface.h"
#include "core/internal/freetypelibrary.h"
#include "core/internal/freetypestream.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The text after the last "." of a file name; empty when there is none.
QStringView suffixOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
}

// Font files are recognised by their suffix alone, compared exactly.
QStringList acceptedSuffixes()
{
    return QStringLiteral("ttf,bin,TTF,BIN,pfa,pfb,PFA,PFB").split(QLatin1Char(','));
}

// The folder, then exactly one separator, then the name, in native separators.
QString joinPath(const QString &folder, const QString &fileName)
{
    const bool endsWithSeparator =
        folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
    return QDir::toNativeSeparators(endsWithSeparator ? folder + fileName
                                                      : folder + QLatin1Char('/') + fileName);
}

} // namespace

FontFolderScanner::FontFolderScanner() : library(std::make_unique<FreeTypeLibrary>()) {}

FontFolderScanner::~FontFolderScanner() = default;

int FontFolderScanner::initError() const
{
    return library->error();
}

QList<FontEntry> FontFolderScanner::scan(const QString &folder) const
{
    // An empty folder string would list the current directory; it names no folder at all.
    if (!*library || folder.isEmpty())
        return {};
    const QStringList suffixes = acceptedSuffixes();

    // The listing QDir::entryList would give (AllEntries; folders first, then by name, compared
    // case-sensitively), made from the names alone: only the entries with an accepted suffix
    // are kept and sorted, and no file information outlives the step that reads it.
    struct Listed
    {
        QString name;
        bool isDir;
    };
    std::vector<Listed> listed;
    QDirIterator iterator(QDir(folder).path(), QDir::AllEntries);
    while (iterator.hasNext()) {
        const QFileInfo info = iterator.nextFileInfo();
        QString name = info.fileName();
        const QStringView suffix = suffixOf(name);
        if (!suffix.isEmpty() && suffixes.contains(suffix))
            listed.push_back({std::move(name), info.isDir()});
    }
    std::sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        return a.isDir != b.isDir ? a.isDir : a.name < b.name;
    });

    const QString prefix = joinPath(folder, QString());
    QList<FontEntry> entries;
    entries.reserve(qsizetype(listed.size()));
    for (Listed &file : listed) {
        FontEntry entry;
        entry.path = prefix + QDir::toNativeSeparators(file.name);
        entry.fileName = std::move(file.name);
        readFaceNames(entry);
        entries.append(std::move(entry));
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
    // FreeType is given only the formats that the suffixes stand for: some of its other drivers
    // read a file whole, or inflate it, a large Type 1 font would be read and parsed whole, and
    // tables declared larger than any font's would be read whole.
    // The first bytes (with the table directory of most fonts) are read through the stream, whose
    // first block FreeType then reads again from memory.
    FreeTypeStream stream(file, FontFileLimits::maxFaceRead, &streamBlocks);
    switch (FontFileLimits::verdict(file, stream.firstBytes(FontFileLimits::leadingLength))) {
    case FontFileLimits::Verdict::Accepted:
        break;
    case FontFileLimits::Verdict::UnknownFormat:
        entry.openError = FT_Err_Unknown_File_Format;
        return;
    case FontFileLimits::Verdict::OversizedType1:
    case FontFileLimits::Verdict::OversizedTables:
        entry.openError = FT_Err_Array_Too_Large;
        return;
    }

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
