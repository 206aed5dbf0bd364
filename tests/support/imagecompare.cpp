/*
 * Measures how far two images differ as the largest gap in a single colour channel, leaving alpha
 * out.
 */
#include "tests/support/imagecompare.h"

#include <algorithm>
#include <cstdlib>

QImage premultipliedOf(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int largestDifference(const QImage &a, const QImage &b)
{
    // 256 is one more than channels of 0 to 255 can differ, so it marks a size mismatch
    // unmistakably.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}
