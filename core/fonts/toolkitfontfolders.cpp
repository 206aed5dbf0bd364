#include "core/fonts/toolkitfontfolders.h"

#include "core/fonts/systemfontfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef QUIBRON_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// The folder's path cleaned, and the real one behind any links where it exists.
QStringList spellings(const QString &folder)
{
    const QFileInfo info(folder);
    QStringList paths{QDir::cleanPath(info.absoluteFilePath())};
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty() && real != paths.first())
        paths << real;
    return paths;
}

bool within(const QString &path, const QString &folder)
{
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Whether fontconfig, scanning the font folder, would reach into one of the folders.
bool reaches(const QString &fontFolder, const QStringList &folders)
{
    const QStringList scanned = spellings(fontFolder);
    for (const QString &folder : folders) {
        for (const QString &left : spellings(folder)) {
            for (const QString &path : scanned) {
                if (within(path, left) || within(left, path))
                    return true;
            }
        }
    }
    return false;
}

#ifdef QUIBRON_HAVE_FONTCONFIG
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
    if (made) {
        // <reset-dirs/> forgets every font folder named so far; the others are named again.
        QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n<reset-dirs/>\n");
        for (const QString &folder : fontFolders(config)) {
            if (!reaches(folder, folders))
                xml +=
                    QStringLiteral("<dir>") + folder.toHtmlEscaped() + QStringLiteral("</dir>\n");
        }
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
