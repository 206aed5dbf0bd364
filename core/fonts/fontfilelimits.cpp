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

bool FontFileLimits::hasOverlongFirstSegment(const QByteArray &firstBytes, qint64 size)
{
    if (firstBytes.size() < segmentHeaderLength || !firstBytes.startsWith("\x80\x01"))
        return false;
    // The length, least significant byte first, counts the bytes after the segment's header.
    const auto byte = [&firstBytes](int i) { return qint64(uchar(firstBytes.at(i))); };
    const qint64 length = byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
    return length > size - segmentHeaderLength;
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
