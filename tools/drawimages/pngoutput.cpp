#include "pngoutput.h"

#include "painting.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

// Straight alpha from premultiplied, each channel rounded to the nearest level with integer
// arithmetic. Qt's own conversion takes a reciprocal whose rounding follows the CPU's SIMD path,
// which would make the files depend on the machine that drew them.
QImage straightAlpha(const QImage &premultiplied)
{
    if (premultiplied.format() != QImage::Format_ARGB32_Premultiplied)
        fail(QStringLiteral("canvas is not premultiplied ARGB32"));
    QImage out(premultiplied.size(), QImage::Format_ARGB32);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const QRgb p = in[x];
            const unsigned a = qAlpha(p);
            if (a == 0 || a == 255) {
                line[x] = a == 0 ? 0 : p;
                continue;
            }
            const auto unpremultiply = [a](unsigned c) {
                return std::min(255u, (c * 255 + a / 2) / a);
            };
            line[x] = qRgba(int(unpremultiply(qRed(p))), int(unpremultiply(qGreen(p))),
                            int(unpremultiply(qBlue(p))), int(a));
        }
    }
    return out;
}

} // namespace

QByteArray pngBytes(const QImage &image)
{
    // Straight alpha RGBA at 8 bits per channel, with a fixed resolution and no text chunks, so
    // the files come out byte for byte the same on every run and every machine.
    QImage out = straightAlpha(image);
    out.setDotsPerMeterX(2835);
    out.setDotsPerMeterY(2835);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG"))
        fail(QStringLiteral("cannot encode PNG"));
    return bytes;
}

void writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("cannot write %1").arg(path));
}
