#include "core/files/privatefilecopy.h"

// PrivateFileCopy with Qt alone: the copy is a temporary file, and a sparse file's holes count
// as data.

qint64 PrivateFileCopy::dataSize(RegularFile &file)
{
    return file.isOpen() ? file.openSize : -1;
}

std::unique_ptr<PrivateFileCopy> PrivateFileCopy::make(RegularFile &source, qint64 maxData,
                                                       qint64 size)
{
    return temporaryCopy(source, maxData, size < 0 ? source.size() : size);
}
