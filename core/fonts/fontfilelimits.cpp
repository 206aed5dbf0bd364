#include "core/fonts/fontfilelimits.h"

#include "core/files/regularfile.h"

#include <algorithm>

bool FontFileLimits::isType1(const QByteArray &firstBytes)
{
    // A PFB file is a row of segments, each led by 0x80 and its type; the first is ASCII (1).
    if (firstBytes.startsWith("\x80\x01"))
        return true;
    return firstBytes.startsWith("%!PS-AdobeFont") || firstBytes.startsWith("%!FontType1");
}

bool FontFileLimits::isOversizedType1(const QByteArray &firstBytes, qint64 size)
{
    return size > maxType1Size && isType1(firstBytes);
}

bool FontFileLimits::isOversizedType1(RegularFile &file)
{
    if (file.size() <= maxType1Size)
        return false;
    QByteArray firstBytes(type1SignatureLength, Qt::Uninitialized);
    firstBytes.truncate(std::max(file.readAt(0, firstBytes.data(), firstBytes.size()), qint64(0)));
    return isOversizedType1(firstBytes, file.size());
}
