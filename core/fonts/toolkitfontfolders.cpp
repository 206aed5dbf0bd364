#include "core/fonts/toolkitfontfolders.h"

#include "core/fonts/systemfontfolder.h"

#include "core/files/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <optional>
#include <set>
#include <tuple>
#include <vector>

#ifdef QUIBRON_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Where a path leads, as told apart from everywhere else: device and inode (or, in the build
// with Qt alone, the canonical path).
using Place = std::tuple<quint64, quint64, QString>;

std::optional<Place> placeOf(const QString &path)
{
    const RegularFile::Identity identity = RegularFile::identityAt(path);
    if (!identity.isValid())
        return std::nullopt;
    return Place{identity.device, identity.inode, identity.path};
}

// The most folders looked through below one font folder: fontconfig reads every folder inside a
// font folder, and a font folder larger than that (a home folder named as one) is left out
// rather than read through at every start.
constexpr int maxFoldersLookedAt = 20000;

// What fontconfig may read of one font folder without reaching a left-out folder.
struct Reach
{
    // The folder is a left-out folder, lies inside one, or holds more folders than are looked
    // through.
    bool leftOut = false;
    // The folders inside it, spelled as fontconfig reaches them (through links and mounts),
    // that are left-out folders: fontconfig must not read them.
    QStringList rejected;
};

// Whether the path is the folder or lies inside it, by name.
bool within(const QString &path, const QString &folder)
{
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QString cleaned(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

Reach reachOf(const QString &fontFolder, const std::set<Place> &leftOut,
              const QStringList &leftOutPaths)
{
    Reach reach;
    // By name first: a left-out folder that does not exist yet has no device or inode, and
    // fontconfig would read it once it is made.
    for (const QString &folder : leftOutPaths) {
        if (within(cleaned(fontFolder), folder)) {
            reach.leftOut = true;
            return reach;
        }
    }
    // The folder itself and every folder that holds it, on its real path.
    const QString real = QFileInfo(fontFolder).canonicalFilePath();
    if (real.isEmpty())
        return reach;
    for (QString folder = real;;) {
        const std::optional<Place> place = placeOf(folder);
        if (place && leftOut.count(*place)) {
            reach.leftOut = true;
            return reach;
        }
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    // Every folder fontconfig finds inside it, as it finds them: the names that do not start
    // with ".", links and mounts followed; each folder once, however many ways lead to it.
    std::set<Place> seen;
    std::vector<QString> pending{fontFolder};
    int looked = 0;
    while (!pending.empty()) {
        const QString folder = pending.back();
        pending.pop_back();
        if (++looked > maxFoldersLookedAt) {
            reach.leftOut = true;
            return reach;
        }
        const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QString inside = folder + QLatin1Char('/') + name;
            const std::optional<Place> place = placeOf(inside);
            if (!place)
                continue;
            if (leftOut.count(*place))
                reach.rejected << inside;
            else if (seen.insert(*place).second)
                pending.push_back(inside);
        }
    }
    return reach;
}

// fontconfig's patterns match "*" and "?" anywhere; a path is matched as it stands.
QString rejectedXml(const QString &path)
{
    return QStringLiteral("<rejectfont><glob>") + path.toHtmlEscaped() +
           QStringLiteral("</glob></rejectfont>\n");
}

#ifdef QUIBRON_HAVE_FONTCONFIG
// The system's font folders of Debian's own configuration, with fontconfig's caches.
const char *const systemOnlyConfiguration =
    "<?xml version=\"1.0\"?>\n<fontconfig>\n"
    "<dir>/usr/share/fonts</dir>\n<dir>/usr/local/share/fonts</dir>\n"
    "<cachedir>/var/cache/fontconfig</cachedir>\n"
    "<cachedir prefix=\"xdg\">fontconfig</cachedir>\n</fontconfig>\n";

QStringList fontFolders(FcConfig *config)
{
    QStringList folders;
    FcStrList *list = FcConfigGetFontDirs(config);
    if (!list)
        return folders;
    while (FcChar8 *folder = FcStrListNext(list))
        folders << QFile::decodeName(reinterpret_cast<const char *>(folder));
    FcStrListDone(list);
    return folders;
}
#endif

} // namespace

bool ToolkitFontFolders::leaveOut(const QStringList &folders)
{
#ifdef QUIBRON_HAVE_FONTCONFIG
    FcConfig *config = FcConfigCreate();
    if (!config)
        return false;
    // Parsing scans no font folder yet: that happens once the configuration is made current.
    bool made = FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (!made) {
        // fontconfig itself would then fall back on a configuration of its own, which names the
        // user's font folder too; this one names the system's folders alone.
        FcConfigDestroy(config);
        config = FcConfigCreate();
        if (!config)
            return false;
        made = FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8 *>(systemOnlyConfiguration), FcTrue);
    }
    if (made) {
        std::set<Place> leftOut;
        QStringList leftOutPaths;
        for (const QString &folder : folders) {
            if (folder.isEmpty())
                continue;
            leftOutPaths << cleaned(folder);
            if (const std::optional<Place> place = placeOf(folder))
                leftOut.insert(*place);
        }
        // <reset-dirs/> forgets every font folder named so far; the others are named again, with
        // the left-out folders that fontconfig would reach inside them rejected by name.
        QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n<reset-dirs/>\n");
        QString rejected;
        for (const QString &folder : fontFolders(config)) {
            const Reach reach = reachOf(folder, leftOut, leftOutPaths);
            if (reach.leftOut)
                continue;
            xml += QStringLiteral("<dir>") + folder.toHtmlEscaped() + QStringLiteral("</dir>\n");
            for (const QString &inside : reach.rejected)
                rejected += rejectedXml(inside);
        }
        if (!rejected.isEmpty())
            xml += QStringLiteral("<selectfont>\n") + rejected + QStringLiteral("</selectfont>\n");
        xml += QStringLiteral("</fontconfig>\n");
        made = FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8 *>(xml.toUtf8().constData()), FcTrue);
    }
    // Without this, fontconfig would load its own configuration again, with the user's font
    // folder, the first time it finds a font folder changed some 30 seconds on.
    made = made && FcConfigSetRescanInterval(config, 0);
    // Scans the folders that are left, as Qt's first use of fontconfig would have.
    made = made && FcConfigSetCurrent(config);
    // fontconfig keeps a reference of its own to its current configuration.
    FcConfigDestroy(config);
    return made;
#else
    Q_UNUSED(folders);
    return false;
#endif
}

bool ToolkitFontFolders::leaveOutInstalledFolders()
{
    return leaveOut({SystemFontFolder::userFontFolder(),
                     SystemFontFolder::fromEnvironment(QProcess::systemEnvironment())});
}

QStringList ToolkitFontFolders::configuredFolders()
{
#ifdef QUIBRON_HAVE_FONTCONFIG
    FcConfig *config = FcConfigReference(nullptr);
    if (!config)
        return QStringList();
    const QStringList folders = fontFolders(config);
    FcConfigDestroy(config);
    return folders;
#else
    return QStringList();
#endif
}
