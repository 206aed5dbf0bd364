/*
 * Measures how far two images differ, either as the largest gap of one colour channel at one
 * position or by the shape of their dark pixels. The first measure needs equal sizes; the second
 * brings both drawings to one box through trimmedInk() and correlates the results, so drawings of
 * different sizes can be compared. Nothing is kept between calls.
 */
#include "tests/support/imagecompare.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>

QImage premultipliedOf(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int largestDifference(const QImage &a, const QImage &b)
{
    // An 8-bit channel differs by 255 at most, so 256 cannot be mistaken for a pixel's difference.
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

namespace {

// The image's darkness (0 white, 255 black), trimmed to the pixels that hold any, and scaled to
// the box; a null image when there is none.
QImage trimmedInk(const QImage &image, const QSize &box)
{
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // Inverted, gray 222 becomes 33 and counts as ink below, while 223 becomes 32 and does not, so
    // faint smudges do not widen the box.
    gray.invertPixels();
    QRect ink;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (line[x] > 32)
                ink |= QRect(x, y, 1, 1);
        }
    }
    if (ink.isEmpty())
        return QImage();
    return gray.copy(ink).scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

double inkLikeness(const QImage &a, const QImage &b)
{
    // Wide enough for ten characters' details, in the proportions of one line of them.
    const QSize box(120, 30);
    const QImage first = trimmedInk(a, box);
    const QImage second = trimmedInk(b, box);
    if (first.isNull() || second.isNull())
        return 0;
    const double count = double(box.width()) * box.height();
    double sumA = 0, sumB = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            sumA += first.constScanLine(y)[x];
            sumB += second.constScanLine(y)[x];
        }
    }
    // Taking the mean off each pixel makes the result depend on where the ink lies, not on how
    // dark a drawing is overall.
    const double meanA = sumA / count, meanB = sumB / count;
    double product = 0, squaresA = 0, squaresB = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const double p = first.constScanLine(y)[x] - meanA;
            const double q = second.constScanLine(y)[x] - meanB;
            product += p * q;
            squaresA += p * p;
            squaresB += q * q;
        }
    }
    // Ink of one even shade, such as a solid rectangle, has no variation, and the division would
    // be by zero.
    if (squaresA <= 0 || squaresB <= 0)
        return 0;
    return product / std::sqrt(squaresA * squaresB);
}
