#include "core/files/fontfilecopy.h"

#include "core/files/regularfile.h"
#include "core/files/stagedfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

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

    // The copy is made under a name of its own, which no other program knows, in the
    // destination's folder, and given the destination's name only once it is whole, never
    // replacing whatever has that name by then. A failed copy removes only that file of its
    // own, and only while the name is still that file.
    const QFileInfo target(destination);
    const std::unique_ptr<StagedFile> output =
        StagedFile::create(target.absolutePath(), QStringLiteral(".quibron-install-"));
    if (!output->isOpen())
        return fail(tr("Cannot create %1 for output: %2").arg(destination, output->errorString()));

    // No more than the size at the open: a file that another program keeps growing must not
    // fill the font folder.
    QFile &in = input.file();
    const qint64 size = input.size();
    std::vector<char> block(size_t(64 * 1024));
    QString failure;
    for (qint64 at = 0; at < size && failure.isEmpty();) {
        const qint64 got = in.read(block.data(), std::min(qint64(block.size()), size - at));
        if (got < 0)
            failure = in.errorString();
        else if (got == 0)
            // Cut short since it was opened: what is there is not the font that was chosen.
            failure = tr("Cannot read %1 whole: it ended after %2 of its %3 bytes")
                          .arg(source)
                          .arg(at)
                          .arg(size);
        else if (!output->write(block.data(), got))
            failure = tr("Failure to write block: %1").arg(output->errorString());
        at += std::max(got, qint64(0));
    }
    if (failure.isEmpty()) {
        output->file().setPermissions(in.permissions());
        QString reason;
        if (output->moveTo(destination, &reason))
            return true;
        failure = tr("Cannot create %1 for output: %2").arg(destination, reason);
    }
    output->removeOwnName();
    return fail(failure);
}

bool FontFileCopy::fail(const QString &reason)
{
    error = reason;
    return false;
}
