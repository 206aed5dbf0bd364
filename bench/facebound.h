#pragma once

#include "bench/generatedfontfolder.h"

#include <QProcess>
#include <QString>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

// FreeType alone over a folder's files, in a process of its own (quibronfacebound,
// bench/faceboundprogram.cpp): the lower bound of a scan of the folder. In the bench's own process
// the same loop runs slower, beside the Qt application, the lists and the folders that the bench
// holds, and so is no bound.
class FaceBound
{
public:
    explicit FaceBound(const GeneratedFontFolder &folder);
    ~FaceBound();
    FaceBound(const FaceBound &) = delete;
    FaceBound &operator=(const FaceBound &) = delete;

    bool isValid() const { return errorText.isEmpty(); }
    QString errorString() const { return errorText; }
    struct Seconds
    {
        // In the process of its own: FreeType handed each file by path, and so mapping it, and
        // FreeType reading each file through blocks of positioned reads.
        double mapped;
        double read;
        // In this process: each file opened as the scan opens it (RegularFile) and read through
        // the scan's own stream (FreeTypeStream), into one block memory for all the files.
        double stream;
        // The fastest of the three: the bound.
        double fastest() const { return std::min({mapped, read, stream}); }
    };
    // One pass over every file each way, each loop timed alone, the process's turn and this
    // one's taking turns; none when the process did not answer. Adds the files that could not
    // be opened to *unreadable.
    std::optional<Seconds> run(int *unreadable);

private:
    QTemporaryFile list;
    const GeneratedFontFolder &folder;
    QProcess process;
    QString errorText;
    bool processFirst = true;
};
