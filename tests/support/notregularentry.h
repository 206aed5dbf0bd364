#pragma once

#include <QMetaType>
#include <QString>

// What a test puts where the program expects a regular file (a font, a log, a settings store).
enum class NotRegularEntry
{
    Folder,
    Fifo,
    // A link to a pipe of the test's own: nothing is ever written through it.
    LinkToFifo,
    // A link to an empty regular file.
    LinkToFile,
    DanglingLink,
};
Q_DECLARE_METATYPE(NotRegularEntry)

// Makes the entry at the path, and a link's target (a pipe, an empty file or nothing at all) at
// linkTargetOf(path). False where this system cannot make it: pipes and links need POSIX.
bool makeNotRegularEntry(NotRegularEntry entry, const QString &path);

// Where the link that makeNotRegularEntry() makes at the path points.
QString linkTargetOf(const QString &path);
