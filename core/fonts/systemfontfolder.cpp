/*
 * Turns a caller's environment list into one font folder path by plain string work, keeping no
 * state and never checking that the folder exists.
 */
#include "core/fonts/systemfontfolder.h"

#include <QStandardPaths>

QStringList SystemFontFolder::systemRootEntries(const QStringList &environment)
{
    return environment.filter(QStringLiteral("SystemRoot"), Qt::CaseInsensitive);
}

QString SystemFontFolder::fromEnvironment(const QStringList &environment)
{
    QStringList entries = systemRootEntries(environment);
    // Without Windows, the fonts of the user's own font folder are the installed ones.
    if (entries.isEmpty())
        return userFontFolder();
    // The entry "SystemRoot=C:\Windows" becomes "C:\Windows/Fonts"; the first match wins.
    return entries.first()
               .replace(QStringLiteral("SystemRoot="), QString(), Qt::CaseInsensitive)
               .simplified() +
           QStringLiteral("/Fonts");
}

QString SystemFontFolder::userFontFolder()
{
    // Typically ~/.local/share/fonts on Linux, following XDG_DATA_HOME when that is set.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fonts");
}
