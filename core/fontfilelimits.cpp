#include "fontfilelimits.h"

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
