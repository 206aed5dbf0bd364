#pragma once

#include <QCoreApplication>
#include <QString>

// Copies a font file into the font folder with the promises of QFile::copy, but reading through
// one open of the source that refuses anything but a regular file: a pipe put in the file's
// place would hold the copy for good, a device feed it without end. The copy is written under a
// name of its own in the destination's folder and moved to the destination only when it is
// whole: an existing destination is never replaced, not even one that appears while the copy
// runs, a failed copy leaves no file behind, and it never removes a file it did not make.
class FontFileCopy
{
    Q_DECLARE_TR_FUNCTIONS(FontFileCopy)

public:
    FontFileCopy(const QString &source, const QString &destination);

    // Copies the file; false when it did not, with the reason in errorString().
    bool run();
    // Why the last run failed, worded as QFile::copy words it; empty after a success.
    QString errorString() const { return error; }

private:
    bool fail(const QString &reason);

    const QString source;
    const QString destination;
    QString error;
};
