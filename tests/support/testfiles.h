#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QRandomGenerator;

// The whole content of a file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Every entry under the folder, hidden ones and those inside sub-folders included, with what it
// is (a file by a hash of its content): a leftover, partial or replaced file shows as a
// difference. A pipe is never opened.
QMap<QString, QByteArray> snapshotOf(const QString &folder);

// The names of every entry of the folder, hidden ones included, in name order.
QStringList entriesOf(const QString &folder);

// Copies a font file of the system (a path from the build) to the destination.
bool copyFont(const char *font, const QString &destination);

// Creates or truncates the file and writes exactly these bytes.
bool writeFile(const QString &path, const QByteArray &bytes);

// Bytes of no format at all, each drawn from the generator.
QByteArray randomBytes(qsizetype size, QRandomGenerator &random);

// Named pipes exist only on POSIX systems; elsewhere this fails, and the cases that need one are
// skipped.
bool makeFifo(const QString &path);

// Why a case that swaps a pipe in for a file while it is opened is skipped in the build whose
// opens use Qt alone (RegularFile::isPortableBuild()).
inline constexpr char portableBuildBlocksOnSwappedPipe[] =
    "the build with Qt alone looks at the path before it opens it: a pipe swapped in between "
    "blocks the open";
