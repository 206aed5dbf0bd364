#pragma once

#include <QString>
#include <QStringList>

// Where the installed fonts live: the Fonts folder of the Windows folder that the environment
// names, or the user's own font folder where no Windows folder is named.
class SystemFontFolder
{
public:
    // The entries ("name=value") that mention SystemRoot in any letter case, in the
    // environment's order.
    static QStringList systemRootEntries(const QStringList &environment);
    // The folder for an environment given as QProcess::systemEnvironment() gives it.
    static QString fromEnvironment(const QStringList &environment);
    // The folder fontconfig scans for the user's own fonts.
    static QString userFontFolder();
};
