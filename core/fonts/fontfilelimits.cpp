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

bool FontFileLimits::isSfnt(const QByteArray &firstBytes)
{
    // The version tags of the sfnt formats that FreeType's sfnt driver opens: TrueType
    // (1.0, and Apple's "true"), OpenType with CFF outlines ("OTTO"), Type 1 in an sfnt
    // wrapper ("typ1"), and collections ("ttcf").
    static const char *const tags[] = {"\x00\x01\x00\x00", "true", "OTTO", "typ1", "ttcf"};
    const QByteArray tag = firstBytes.left(4);
    return std::any_of(std::begin(tags), std::end(tags),
                       [&tag](const char *known) { return tag == QByteArray(known, 4); });
}

FontFileLimits::Verdict FontFileLimits::verdict(const QByteArray &firstBytes, qint64 size)
{
    if (isSfnt(firstBytes))
        return Verdict::Accepted;
    if (!isType1(firstBytes) || hasOverlongFirstSegment(firstBytes, size))
        return Verdict::UnknownFormat;
    return size > maxType1Size ? Verdict::OversizedType1 : Verdict::Accepted;
}

FontFileLimits::Verdict FontFileLimits::verdict(RegularFile &file)
{
    QByteArray firstBytes(signatureLength, Qt::Uninitialized);
    firstBytes.truncate(std::max(file.readAt(0, firstBytes.data(), firstBytes.size()), qint64(0)));
    return verdict(firstBytes, file.size());
}
