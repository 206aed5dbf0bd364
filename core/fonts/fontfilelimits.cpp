#include "core/fonts/fontfilelimits.h"

#include "core/files/regularfile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>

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

FontFileLimits::Verdict FontFileLimits::verdict(RegularFile &file, const QByteArray &firstBytes)
{
    const Verdict byStart = verdict(firstBytes, file.size());
    if (byStart == Verdict::Accepted && isSfnt(firstBytes) &&
        faceTableBytes(file, firstBytes) > maxFaceRead)
        return Verdict::OversizedTables;
    return byStart;
}

FontFileLimits::Verdict FontFileLimits::verdict(RegularFile &file)
{
    QByteArray firstBytes(signatureLength, Qt::Uninitialized);
    firstBytes.truncate(std::max(file.readAt(0, firstBytes.data(), firstBytes.size()), qint64(0)));
    return verdict(file, firstBytes);
}

namespace {

// The bytes of a file at an offset, exactly that many or none: from its first bytes where they
// hold them, read otherwise.
QByteArray bytesAt(RegularFile &file, const QByteArray &firstBytes, qint64 offset, qint64 length)
{
    if (offset + length <= firstBytes.size())
        return firstBytes.mid(offset, length);
    QByteArray bytes(length, Qt::Uninitialized);
    return file.readAt(offset, bytes.data(), length) == length ? bytes : QByteArray();
}

} // namespace

qint64 FontFileLimits::faceTableBytes(RegularFile &file, const QByteArray &firstBytes)
{
    // The tables that FreeType loads whole (or converts into arrays) while it opens a face, with
    // those it reads lazily but from a size the directory gives (metrics, glyph names).
    static const char *const counted[] = {
        "cmap", "cvt ", "fpgm", "prep", "loca", "hmtx", "vmtx", "kern", "hdmx", "name", "post",
        "gasp", "EBLC", "CBLC", "bloc", "EBSC", "COLR", "CPAL", "SVG ", "fvar", "avar", "cvar",
        "MVAR", "HVAR", "VVAR", "head", "hhea", "vhea", "maxp", "OS/2", "PCLT"};
    const QByteArray header = bytesAt(file, firstBytes, 0, 16);
    if (header.size() < 16)
        return 0;
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    // A collection names where each font's directory starts; face 0 is the first.
    const qint64 directory = header.startsWith("ttcf") ? qFromBigEndian<quint32>(bytes + 12) : 0;
    const QByteArray offsetTable = bytesAt(file, firstBytes, directory, 12);
    if (offsetTable.size() < 12)
        return 0;
    const int tables =
        qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(offsetTable.constData()) + 4);
    const QByteArray records = bytesAt(file, firstBytes, directory + 12, qint64(tables) * 16);
    qint64 total = 0;
    // Compared in place: the scan looks at every file's directory, and a copy of each tag for
    // each comparison cost more than the rest of the check.
    for (qsizetype at = 0; at + 16 <= records.size(); at += 16) {
        const char *record = records.constData() + at;
        if (std::none_of(std::begin(counted), std::end(counted),
                         [record](const char *name) { return std::memcmp(record, name, 4) == 0; }))
            continue;
        total += qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(record) + 12);
    }
    return total;
}
