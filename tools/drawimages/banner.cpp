/*
 * Builds the banner in layers: mascot, tagline, then the name over its shadow, in logical
 * coordinates that the painter scales. Text is turned into outlines and fitted into boxes clear of
 * the version hole. The finished pixels are then checked, and paint inside the hole ends the
 * program.
 */
#include "banner.h"

#include "mascot.h"
#include "painting.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace {

// The About dialog shows its version label through this part of the banner, so nothing may be
// painted there.
const QRect versionHole(264, 24, 154, 36);

} // namespace

QImage drawBanner(const Fonts &fonts, int scale)
{
    QImage image = newCanvas(430, 112, scale);
    QPainter p;
    beginPainting(p, image, scale);

    p.save();
    p.translate(4, 2);
    // The mascot's 200x230 frame shrinks to 94x108.1, so from (4, 2) it ends just inside the 112
    // high canvas.
    p.scale(0.47, 0.47);
    paintMascot(p);
    p.restore();

    const QPainterPath tagline =
        fitLeft(textPath(makeFont(fonts.sans, QFont::Normal, 100), QStringLiteral("font viewer")),
                QRectF(108, 32, 140, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6b, 0x70, 0x9c));
    p.drawPath(tagline);

    const QPainterPath name =
        fitLeft(textPath(makeFont(fonts.sansBold, QFont::Bold, 100), QStringLiteral("Quibron")),
                QRectF(104, 63, 300, 44));
    p.setBrush(QColor(0x1c, 0x23, 0x6e, 45));
    p.drawPath(name.translated(1.5, 2));
    const QRectF nameBounds = name.boundingRect();
    p.setBrush(gradient(nameBounds.topLeft(), nameBounds.bottomLeft(), QColor(0x5d, 0x6c, 0xf0),
                        QColor(0x2f, 0x3a, 0xa8)));
    p.drawPath(name);
    p.end();

    // QRect's right() and bottom() are inclusive, hence <= below: at scale 2 the hole spans x 528
    // to 835.
    const QRect hole(versionHole.topLeft() * scale, versionHole.size() * scale);
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                fail(QStringLiteral("banner paints over the version label at %1,%2").arg(x).arg(y));
    return image;
}
