#pragma once

#include <QString>
#include <QStringList>

// The font folders of the toolkit's own font database, from which the window draws its menus,
// lists and labels (the samples are drawn by GD from the listed files, never through it). On
// freedesktop systems that database is fontconfig's, which opens and maps every file of its
// folders whenever its cache of a folder is out of date, as it is after every install: a pipe
// there would block the start for good, a file rewritten meanwhile end it with SIGBUS, a lease
// on a file stall it. So the folders that the program lists as installed are left out of it.
class ToolkitFontFolders
{
public:
    ToolkitFontFolders() = delete;

    // Makes this process's fontconfig configuration the one fontconfig would load by itself (the
    // system's file with its conf.d, and the user's own files), less every font folder that is
    // one of these folders or lies inside one, and with every folder inside a font folder that
    // is one of them rejected: told by device and inode, not by path, so that no link, mount or
    // other spelling leads fontconfig there. Where fontconfig's own configuration cannot be
    // loaded (FONTCONFIG_FILE naming a missing file), the system's font folders alone, never
    // fontconfig's built-in fallback, which names the user's folder. Must come before the
    // application object: Qt's font database takes fontconfig's configuration as it is when it
    // is first needed. False, with fontconfig left to its own configuration, where there is no
    // fontconfig or no configuration can be made.
    static bool leaveOut(const QStringList &folders);
    // leaveOut with the folders of the installed list: the user's own font folder, and the
    // Windows font folder when the environment names one.
    static bool leaveOutInstalledFolders();

    // The font folders of this process's fontconfig configuration (not the folders found inside
    // them); empty without fontconfig.
    static QStringList configuredFolders();
};
