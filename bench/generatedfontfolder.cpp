/*
 * Fills a temporary folder with as many font files as a benchmark asks for, by linking the few
 * installed ones over and over. The constructor does all the work: it makes the folder, lists the
 * source fonts, then links them under numbered names and records each path. The first step that
 * fails sets errorText and returns, which is what isValid() reads. shared() keeps finished folders
 * in one map for the whole run, and releaseShared() destroys them together with their files.
 */
#include "bench/generatedfontfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

namespace {

const QString trueTypeFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu");
const QString typeOneFolder = QStringLiteral("/usr/share/fonts/X11/Type1");

// Sorted by name, so that the same installed fonts give the same sequence on each run. Canonical
// paths make the hard link point to the font file itself where the installed name is a symbolic
// link. A folder that does not exist gives an empty list.
QStringList installedFiles(const QString &folder, const QString &pattern)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        files.append(QFileInfo(dir.filePath(name)).canonicalFilePath());
    return files;
}

// A hard link costs no space, so ten thousand fonts fit anywhere; a folder on another file
// system than the fonts gets copies instead.
bool linkFile(const QString &from, const QString &to)
{
    const std::filesystem::path source(from.toStdU16String());
    const std::filesystem::path target(to.toStdU16String());
    std::error_code error;
    std::filesystem::create_hard_link(source, target, error);
    if (!error)
        return true;
    return std::filesystem::copy_file(source, target, error) && !error;
}

std::map<std::pair<GeneratedFontFolder::Kind, int>, std::unique_ptr<GeneratedFontFolder>> &
sharedFolders()
{
    // The pointers keep a folder at the same address while later insertions change the map.
    static std::map<std::pair<GeneratedFontFolder::Kind, int>, std::unique_ptr<GeneratedFontFolder>>
        folders;
    return folders;
}

} // namespace

GeneratedFontFolder::GeneratedFontFolder(Kind kind, int entries, const QString &subfolder)
{
    if (!dir.isValid()) {
        errorText = QStringLiteral("no temporary folder: ") + dir.errorString();
        return;
    }
    folder = subfolder.isEmpty() ? dir.path() : dir.filePath(subfolder);
    if (!QDir().mkpath(folder)) {
        errorText = QStringLiteral("cannot make ") + folder;
        return;
    }

    const QStringList trueType = installedFiles(trueTypeFolder, QStringLiteral("*.ttf"));
    const QStringList typeOne = installedFiles(typeOneFolder, QStringLiteral("*.pfb"));
    // Type 1 files are required only where they are used, so a TrueTypeOnly folder can be made
    // without them.
    if (trueType.isEmpty() || (kind == Kind::Mixed && typeOne.isEmpty())) {
        errorText = QStringLiteral("no fonts in %1 or %2").arg(trueTypeFolder, typeOneFolder);
        return;
    }
    // FreeType tells the formats apart by their content, so a Type 1 file may carry any Type 1
    // suffix and a TrueType file "bin".
    const QStringList trueTypeSuffixes = {QStringLiteral("ttf"), QStringLiteral("TTF"),
                                          QStringLiteral("bin"), QStringLiteral("BIN")};
    const QStringList typeOneSuffixes = {QStringLiteral("pfb"), QStringLiteral("PFB"),
                                         QStringLiteral("pfa"), QStringLiteral("PFA")};

    filePaths.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        const bool typeOneEntry = kind == Kind::Mixed && i % 2 == 1;
        const QStringList &sources = typeOneEntry ? typeOne : trueType;
        const QStringList &suffixes = typeOneEntry ? typeOneSuffixes : trueTypeSuffixes;
        // Counts within one format, so that each format goes through all its sources and suffixes;
        // with i itself, the Type 1 entries, all odd, would meet only every other suffix. In a
        // Mixed folder entry 5 has turn 2 and becomes font00005.pfa.
        const int turn = i / (kind == Kind::Mixed ? 2 : 1);
        // Zero-padded numbers keep the folder's name order the order of creation.
        const QString name = QStringLiteral("font%1.%2")
                                 .arg(i, 5, 10, QLatin1Char('0'))
                                 .arg(suffixes.at(turn % suffixes.size()));
        const QString target = folder + QLatin1Char('/') + name;
        if (!linkFile(sources.at(turn % sources.size()), target)) {
            errorText = QStringLiteral("cannot link ") + target;
            return;
        }
        filePaths.push_back(QFile::encodeName(QDir::toNativeSeparators(target)));
    }
}

const GeneratedFontFolder &GeneratedFontFolder::shared(Kind kind, int entries)
{
    // The lookup inserts a null pointer for a new key, which is then filled in. A folder that
    // failed is kept as well and not tried again, so callers have to ask isValid().
    std::unique_ptr<GeneratedFontFolder> &folder = sharedFolders()[{kind, entries}];
    if (!folder)
        folder = std::make_unique<GeneratedFontFolder>(kind, entries);
    return *folder;
}

// Every reference that shared() handed out dangles after this.
void GeneratedFontFolder::releaseShared()
{
    sharedFolders().clear();
}

const char *GeneratedFontFolder::kindName(Kind kind)
{
    return kind == Kind::Mixed ? "mixed" : "truetype";
}
