/*
 * Turns an open mode into QFile flags, compares file identities, and words failures from the
 * system's error number or, without one, from the QFile.
 */
#include "core/files/regularfile.h"

#include <QCoreApplication>

// What both builds of RegularFile share; the opening and reading are in regularfile_posix.cpp
// or regularfile_portable.cpp.

QIODevice::OpenMode RegularFile::qtMode(Mode mode)
{
    switch (mode) {
    case Mode::Read:
        return QIODevice::ReadOnly;
    case Mode::AppendOrCreate:
        return QIODevice::WriteOnly | QIODevice::Append;
    case Mode::CreateNew:
        break;
    }
    return QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
}

bool RegularFile::Identity::operator==(const Identity &other) const
{
    // Two default identities, both invalid, compare equal, so a match alone does not prove that a
    // file is there.
    return device == other.device && inode == other.inode && path == other.path &&
           size == other.size && modified == other.modified && changed == other.changed;
}

QString RegularFile::errorString() const
{
    switch (openStatus) {
    case Status::Open:
        // A later write that succeeds does not clear writeFailed, so the reason stays.
        if (!writeFailed)
            return QString();
        if (error != 0)
            return qt_error_string(error);
        return openFile ? openFile->errorString() : QString();
    case Status::NotRegular:
        return QCoreApplication::translate("RegularFile", "It is not a regular file.");
    case Status::CannotOpen:
        break;
    }
    if (error != 0)
        return qt_error_string(error);
    // Empty when there is no QFile either, as in the unopened object a failed privateCopy can
    // return.
    return openFile ? openFile->errorString() : QString();
}
