/*
 * Creates, reads and compares the files and folders the tests work on. Most helpers report failure
 * through their result; snapshotOf() instead records what it found, calling itself for
 * sub-folders.
 */
#include "tests/support/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> snapshotOf(const QString &folder)
{
    QMap<QString, QByteArray> content;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QFileInfo info(dir.filePath(name));
        // Links are tested first because isDir() and isFile() follow them: a link to a parent
        // folder would otherwise be walked without end.
        if (info.isSymLink()) {
            content.insert(name, "link to " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            content.insert(name, "folder");
            const QMap<QString, QByteArray> inner = snapshotOf(info.filePath());
            // Inner names get the folder in front: "a.ttf" inside "sub" becomes "sub/a.ttf".
            for (auto it = inner.cbegin(); it != inner.cend(); ++it)
                content.insert(name + QLatin1Char('/') + it.key(), it.value());
        } else if (info.isFile()) {
            QFile file(info.filePath());
            content.insert(
                name, file.open(QIODevice::ReadOnly)
                          ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                          : QByteArray("unreadable"));
        } else {
            content.insert(name, "other");
        }
    }
    return content;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool copyFont(const char *font, const QString &destination)
{
    return QFile::copy(QString::fromLocal8Bit(font), destination);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray randomBytes(qsizetype size, QRandomGenerator &random)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // bounded(256) gives 0 to 255, so each byte value can occur.
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

bool makeFifo(const QString &path)
{
#ifdef Q_OS_UNIX
    // Mode 0600 lets only the owner open the pipe. mkfifo fails when the path already exists.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}
