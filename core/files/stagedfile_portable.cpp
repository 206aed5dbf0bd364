#include "core/files/stagedfile.h"

#include <QFile>
#include <QFileInfo>

// StagedFile with Qt alone: a name is looked at before the file is moved to it or removed from
// it, and a file put there between the look and the move or the removal is not told apart.

bool StagedFile::removeOwnName()
{
    return isAt(filePath) && openFile->remove();
}

bool StagedFile::moveTo(const QString &destination, QString *reason)
{
    if (!isOpen())
        return false;
    // QFile::rename refuses a name that leads to a file, but not a link that leads nowhere, and
    // where the system refuses the move it copies instead, through whatever is at the name.
    const QFileInfo target(destination);
    if (target.exists() || target.isSymLink()) {
        *reason = tr("File exists");
        return false;
    }
    // Qt renames a file by its name alone: only while the name still looks like this file.
    if (!isAt(filePath)) {
        *reason = tr("another program put a file under that name");
        return false;
    }
    // It closes the file first.
    if (!openFile->rename(destination)) {
        *reason = openFile->errorString();
        return false;
    }
    filePath = destination;
    return true;
}
