#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <memory>

class QTemporaryFile;

// One open of a file that must be a regular file: a font to scan, draw or copy, or the trace
// log. The path is opened once and without blocking, and the type is checked on that same
// descriptor, so a pipe or a device put in the file's place (even between a look at the path and
// the open) is refused instead of blocking the program or feeding it endless bytes. Everything
// read or written afterwards goes through this one open file, which closes with the object.
//
// Two builds of it: regularfile_posix.cpp, with the system's own calls (the only place of the
// program that makes them), and regularfile_portable.cpp, with Qt alone, for the systems
// without them (Windows). CMake picks one; QUIBRON_PORTABLE_FILES picks the portable one on any
// system, so that it is built and tested everywhere.
class RegularFile
{
public:
    enum class Mode
    {
        Read,
        // Writes go to the end; a missing file is created.
        AppendOrCreate,
        // A new file made by this open, write only: anything already at the path, even a link
        // that leads nowhere, makes the open fail, and is never written through.
        CreateNew,
    };
    enum class Status
    {
        Open,
        // There is something at the path, but it is a folder, a pipe, a device or a socket.
        NotRegular,
        // The system refused the open (missing file, no permission, ...): see errorString().
        CannotOpen,
    };

    RegularFile(const QString &path, Mode mode);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // What tells one version of a file from another without reading it: where it lies (device
    // and inode), its size, and when its content and its metadata last changed, to the
    // nanosecond where the system keeps them so. Any write, truncation, rename over the path or
    // change of its metadata changes one of them. Where the system has no inode (the portable
    // build) the path stands in for it.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        QString path;
        qint64 size = -1;
        // Nanoseconds since the epoch.
        qint64 modified = 0;
        qint64 changed = 0;

        bool isValid() const { return size >= 0; }
        // The later of the two times.
        qint64 lastChange() const { return std::max(modified, changed); }
        bool operator==(const Identity &other) const;
        bool operator!=(const Identity &other) const { return !(*this == other); }
    };

    Status status() const { return openStatus; }
    bool isOpen() const { return openStatus == Status::Open; }
    explicit operator bool() const { return isOpen(); }
    // Why the file is not open, or why the last write() failed, as a reason to put after a
    // message of the caller's own; empty when neither happened.
    QString errorString() const;
    // The system's error number of a refused open (ENOENT for a file that is gone), so that
    // callers can word a message of their own; 0 when open or where the system has none.
    int systemError() const { return error; }

    QString path() const { return filePath; }
    // The size when the file was opened; -1 when it is not open.
    qint64 size() const { return openSize; }
    // The identity of the open file as the open found it (no further system call); invalid
    // when it is not open.
    Identity identity() const { return openIdentity; }
    // The identity of the open file now: one more look at it (fstat of the descriptor); invalid
    // when it is not open or cannot be looked at.
    Identity currentIdentity() const;
    // The open file (read only, or write only appending); not open when the file is not.
    QFile &file();
    // The descriptor for a C library that reads from one; -1 when the file is not open.
    int handle();
    // Reads up to length bytes from offset, as a FreeType stream asks: the number read, 0 at the
    // end, -1 on a failure. Reads through file() after this one seek first.
    qint64 readAt(qint64 offset, char *buffer, qint64 length);
    // Writes all of the bytes after those written before; false when the system took fewer,
    // with its reason (a full disk, a quota) in errorString().
    bool write(const char *data, qint64 length);

    // Where the path leads, through any links and mounts: the device and inode of what is there
    // (in the portable build, which has no inode, its canonical path), with its size and times;
    // invalid when nothing is there. Two paths that lead to the same folder or file, by a link,
    // a bind mount or their own names, have the same device, inode and path here.
    static Identity identityAt(const QString &path);

    // Whether the name leads to this open file itself: not to another file that some other
    // program has put there since, nor to this one through a link.
    bool isAt(const QString &name) const;
    // Removes path(), but only while it is still this open file: a file that another program has
    // put under the name meanwhile is left alone. False when nothing was removed.
    bool removeOwnName();
    // Gives the open file the destination's name in place of its own, never replacing anything
    // there: false, with the reason in *reason (EEXIST's words when the name is taken), when it
    // cannot. path() is then the destination.
    bool moveTo(const QString &destination, QString *reason);
    // A new file (Mode::CreateNew) under a name of its own in the folder, the name starting with
    // prefix and ending with six random characters. Not open when the folder does not take one;
    // then errorString() tells why.
    static std::unique_ptr<RegularFile> createUnique(const QString &folder, const QString &prefix);

    // Where the temporary files of privateCopy go: the first of the runtime folder, the
    // temporary folder and the folder that holds the user's font folder that exists, is a
    // folder this user can write in, and is not the root of a file system; empty when none is.
    static QString temporaryFolder();

    // The bytes of the open file that hold data: its size less the holes of a sparse file,
    // where the system tells them apart (elsewhere the whole size); -1 when it is not open.
    qint64 dataSize();

    // A copy of the source's content, as it was opened, that belongs to this process alone:
    // for a library that opens files only by their path (GD), so that nothing another program
    // does to the original can reach it while it is read. path() names the copy. On Linux it is
    // an anonymous memory file, named "/proc/self/fd/N" and sealed against any change once
    // written, with the source's holes left as holes; elsewhere a temporary file of the
    // process's own, removed with the object. Not open when the source is not, when it holds
    // more than maxData bytes of data, or when the copy cannot be made. size is the length to
    // copy: the size at the open when it is -1; a file rewritten in place since then is copied
    // at the size it has now.
    static std::unique_ptr<RegularFile> privateCopy(RegularFile &source, qint64 maxData,
                                                    qint64 size = -1);
    // The unit of the private copy's reads and writes.
    static constexpr qint64 copyBlock = qint64(1) << 20;

    // Whether this is the build with Qt alone (regularfile_portable.cpp), which cannot do all
    // that the system's own calls do: it looks at the path before it opens it, so a pipe put in
    // the file's place in between blocks the open; it counts a sparse file's holes as data; its
    // private copy is a temporary file that a write through its name still reaches; and a
    // refused open has no system error number.
    static bool isPortableBuild();

private:
    RegularFile() = default;
    // The QFile mode of an open by name in this mode. Unbuffered where a file is created, so
    // that a write the system takes only part of comes back at once and the write of the rest
    // can tell why.
    static QIODevice::OpenMode qtMode(Mode mode);
    // The copy of privateCopy in a temporary file of this user's own, kept open, and so kept,
    // while the copy lives: what every system can make.
    static std::unique_ptr<RegularFile> temporaryCopy(RegularFile &source, qint64 maxData,
                                                      qint64 size);
    // Reads go through openFile, already open, from now on (a temporary copy).
    void adoptOpenFile();
    // Clears O_NONBLOCK, with which the system's own calls open a file; false when it cannot.
    bool makeBlocking();

    QString filePath;
    // The open file as a QFile. Where the system's own calls open the file, it is made only when
    // file() is first asked for: most opens are read through readAt alone (every file of a
    // folder scan), and a QFile on a descriptor costs an object and two system calls of its own.
    std::unique_ptr<QFile> openFile;
    // Where the system's own calls open the file: the open descriptor, closed by the destructor
    // unless openFile opened it by name. Unused by the portable build, which reads through
    // openFile alone.
    int descriptor = -1;
    bool ownsDescriptor = true;
    // The descriptor was opened without blocking and still is.
    bool nonBlocking = false;
    Mode descriptorMode = Mode::Read;
    Status openStatus = Status::CannotOpen;
    // The system's error number of a refused open or of the last failed write.
    int error = 0;
    bool writeFailed = false;
    qint64 openSize = -1;
    Identity openIdentity;
    // The file behind a private copy where no memory file can be made.
    std::unique_ptr<QTemporaryFile> temporaryFile;
};
