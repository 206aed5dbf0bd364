#pragma once

#include "core/files/regularfile.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QTemporaryFile;

// A copy of an open file's content, as it was opened, that belongs to this process alone: for a
// library that opens files only by their path (GD), so that nothing another program does to the
// original can reach it while it is read. path() names the copy. On Linux it is an anonymous
// memory file, named "/proc/self/fd/N" and sealed against any change once written, with the
// source's holes left as holes; elsewhere a temporary file of the process's own, removed with
// the object.
//
// Two builds of it, as of RegularFile: privatefilecopy_posix.cpp with the system's own calls
// (the memory file, the source's extents), privatefilecopy_portable.cpp with Qt alone (a
// temporary file, and a sparse file's holes counted as data).
class PrivateFileCopy : public RegularFile
{
public:
    // The copy of the open source. Not open when the source is not, when it holds more than
    // maxData bytes of data, or when the copy cannot be made. size is the length to copy: the
    // size at the open when it is -1; a file rewritten in place since then is copied at the
    // size it has now.
    static std::unique_ptr<PrivateFileCopy> make(RegularFile &source, qint64 maxData,
                                                 qint64 size = -1);
    ~PrivateFileCopy() override;

    // The unit of the copy's reads and writes.
    static constexpr qint64 copyBlock = qint64(1) << 20;

    // The bytes of the open file that hold data: its size less the holes of a sparse file,
    // where the system tells them apart (elsewhere the whole size); -1 when it is not open.
    static qint64 dataSize(RegularFile &file);

    // Where the temporary files of the copies go: the first of the runtime folder, the
    // temporary folder and the folder that holds the user's font folder that exists, is a
    // folder this user can write in, and is not the root of a file system; empty when none is.
    static QString temporaryFolder();

private:
    PrivateFileCopy();
    // The copy in a temporary file of this user's own, kept open, and so kept, while the copy
    // lives: what every system can make.
    static std::unique_ptr<PrivateFileCopy> temporaryCopy(RegularFile &source, qint64 maxData,
                                                          qint64 size);

    // The file behind the copy where no memory file can be made.
    std::unique_ptr<QTemporaryFile> temporaryFile;
};
