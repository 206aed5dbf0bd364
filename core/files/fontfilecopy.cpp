#include "core/files/fontfilecopy.h"

#include "core/files/regularfile.h"

#include <QFile>
#include <QFileInfo>

FontFileCopy::FontFileCopy(const QString &source, const QString &destination)
    : source(source), destination(destination)
{
}

bool FontFileCopy::run()
{
    error.clear();
    if (QFile::exists(destination))
        return fail(tr("Destination file exists"));

    RegularFile input(source, RegularFile::Mode::Read);
    if (!input) {
        // A folder fails as it does for QFile::copy; a pipe or a device gets a reason of its own.
        if (input.status() == RegularFile::Status::NotRegular && !QFileInfo(source).isDir())
            return fail(input.errorString());
        return fail(tr("Cannot open %1 for input").arg(source));
    }

    // Created, never opened: a file, or a link even to nothing, that got there after the look
    // above makes the open fail instead of being written through.
    QFile output(destination);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fail(tr("Cannot create %1 for output: %2").arg(destination, output.errorString()));

    // No more than the size at the open: a file that another program keeps growing must not
    // fill the font folder.
    QFile &in = input.file();
    qint64 left = input.size();
    char block[64 * 1024];
    QString failure;
    while (left > 0 && failure.isEmpty()) {
        const qint64 got = in.read(block, qMin(left, qint64(sizeof block)));
        if (got < 0)
            failure = in.errorString();
        if (got <= 0)
            break;
        if (output.write(block, got) != got)
            failure = tr("Failure to write block: %1").arg(output.errorString());
        left -= got;
    }
    if (failure.isEmpty()) {
        output.setPermissions(in.permissions());
        output.close();
        if (output.error() == QFileDevice::NoError)
            return true;
        failure = tr("Failure to write block: %1").arg(output.errorString());
    }
    // The file is this copy's own: it did not exist before the open above.
    output.remove();
    return fail(failure);
}

bool FontFileCopy::fail(const QString &reason)
{
    error = reason;
    return false;
}
