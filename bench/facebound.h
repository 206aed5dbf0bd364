#pragma once

#include "bench/generatedfontfolder.h"

#include <QProcess>
#include <QString>
#include <QTemporaryFile>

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
        // FreeType handed each file by path, and so mapping it.
        double mapped;
        // FreeType reading each file through a buffered file.
        double read;
        // The faster of the two: the bound.
        double fastest() const { return mapped < read ? mapped : read; }
    };
    // One pass over every file each way, timed by that process around each loop alone; none
    // when the process did not answer. Adds the files it could not open to *unreadable.
    std::optional<Seconds> run(int *unreadable);

private:
    QTemporaryFile list;
    QProcess process;
    QString errorText;
};
