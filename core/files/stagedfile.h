#pragma once

#include "core/files/regularfile.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// A new file, written under a name of its own that no other program knows, and then given the
// name it is meant for without ever replacing what is there; the file is removed by its own name
// only while that name is still this file. The copy of a font into the font folder is written
// so.
//
// Two builds of it, as of RegularFile: stagedfile_posix.cpp with the system's own calls (the
// move by descriptor), stagedfile_portable.cpp with Qt alone, which looks at a name before it
// moves the file to it or removes it, and cannot tell a file put there in between.
class StagedFile : public RegularFile
{
    Q_DECLARE_TR_FUNCTIONS(StagedFile)

public:
    // A new file (Mode::CreateNew) under a name of its own in the folder, the name starting with
    // prefix and ending with six random characters. Not open when the folder does not take one;
    // then errorString() tells why.
    static std::unique_ptr<StagedFile> create(const QString &folder, const QString &prefix);

    // Removes path(), but only while it is still this open file: a file that another program has
    // put under the name meanwhile is left alone. False when nothing was removed.
    bool removeOwnName();
    // Gives the open file the destination's name in place of its own, never replacing anything
    // there: false, with the reason in *reason (EEXIST's words when the name is taken), when it
    // cannot. path() is then the destination.
    bool moveTo(const QString &destination, QString *reason);

private:
    explicit StagedFile(const QString &path);
};
