#include "mascot.h"

#include "painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The quill in its own frame: nib tip at the origin, the feather rising along -y.
void paintQuill(QPainter &p)
{
    // Slightly asymmetric, with a split in each side, like a real goose feather.
    QPainterPath vane;
    vane.moveTo(1, -194);
    vane.cubicTo(11, -184, 17, -168, 18, -152);
    vane.lineTo(10, -143);
    vane.cubicTo(14, -140, 17, -134, 17, -126);
    vane.cubicTo(17, -106, 10, -80, 0, -58);
    vane.cubicTo(-7, -70, -14, -88, -16, -106);
    vane.lineTo(-8, -114);
    vane.cubicTo(-13, -118, -17, -126, -17, -136);
    vane.cubicTo(-17, -160, -10, -180, 1, -194);
    QLinearGradient vaneFill(-18, -60, 18, -70);
    vaneFill.setColorAt(0, QColor(0xff, 0xff, 0xff));
    vaneFill.setColorAt(0.5, QColor(0xf3, 0xef, 0xff));
    vaneFill.setColorAt(1, QColor(0xc9, 0xbf, 0xf5));
    p.setPen(Qt::NoPen);
    p.setBrush(vaneFill);
    p.drawPath(vane);

    // Barbs, clipped to the vane so they end exactly at its edge.
    p.save();
    p.setClipPath(vane);
    p.setPen(pen(QColor(0xb4, 0xaa, 0xe6, 170), 0.9));
    for (int y = -66; y > -190; y -= 11) {
        p.drawLine(QPointF(0, y), QPointF(26, y - 22));
        p.drawLine(QPointF(0, y), QPointF(-26, y - 22));
    }
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0x86, 0x7d, 0xc2), 1.4));
    p.drawPath(vane);
    p.setPen(pen(QColor(0x86, 0x7d, 0xc2), 1.6));
    QPainterPath rachis;
    rachis.moveTo(0, -60);
    rachis.quadTo(1.5, -130, 1, -188);
    p.drawPath(rachis);

    // Hollow shaft between feather and nib.
    p.setPen(pen(QColor(0x6e, 0x66, 0x9a), 5));
    p.drawLine(QPointF(0, -17), QPointF(0, -60));
    p.setPen(pen(QColor(0xf6, 0xf1, 0xe2), 2.8));
    p.drawLine(QPointF(0, -17), QPointF(0, -60));

    QPainterPath nib;
    nib.moveTo(-4.2, -19);
    nib.lineTo(4.2, -19);
    nib.cubicTo(4, -12, 2, -6, 0, 0);
    nib.cubicTo(-2, -6, -4, -12, -4.2, -19);
    drawFilled(p, nib,
               gradient({-4, 0}, {4, 0}, QColor(0xff, 0xe0, 0x8a), QColor(0xc8, 0x8e, 0x22)),
               pen(QColor(0x86, 0x5a, 0x10), 1.1));
    p.setPen(pen(QColor(0x86, 0x5a, 0x10), 0.9));
    p.drawLine(QPointF(0, -13), QPointF(0, -3));
}

// A stubby arm ending in a round hand, drawn as an outlined capsule.
void paintArm(QPainter &p, QPointF from, QPointF to)
{
    p.setPen(pen(indigoInk, 20));
    p.drawLine(from, to);
    p.setPen(pen(indigo, 15));
    p.drawLine(from, to);
}

void paintEye(QPainter &p, QPointF c)
{
    QRadialGradient fill(c + QPointF(0, -3), 12);
    fill.setColorAt(0, QColor(0x3a, 0x3f, 0x7a));
    fill.setColorAt(1, QColor(0x15, 0x18, 0x3c));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(c, 8.5, 11);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawEllipse(c + QPointF(2.6, -4.4), 3.6, 3.8);
    p.setBrush(QColor(0xff, 0xff, 0xff, 190));
    p.drawEllipse(c + QPointF(-3, 4.6), 1.7, 1.7);
}

void paintCheek(QPainter &p, QPointF c)
{
    QRadialGradient blush(c, 11);
    blush.setColorAt(0, QColor(0xff, 0x86, 0xb0, 190));
    blush.setColorAt(0.6, QColor(0xff, 0x86, 0xb0, 110));
    blush.setColorAt(1, QColor(0xff, 0x86, 0xb0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(blush);
    p.drawEllipse(c, 11, 7);
}

} // namespace

// Quib: a round indigo creature shaped like a letter Q (the tail at its lower right), holding a
// quill pen. Painted in a 200x230 frame.
void paintMascot(QPainter &p)
{
    const QPointF centre(108, 128);
    const qreal radius = 66;

    // Soft ground shadow, so the character stands on the page rather than floating.
    {
        QRadialGradient shade(QPointF(0, 0), 1);
        shade.setColorAt(0, QColor(0x20, 0x24, 0x50, 70));
        shade.setColorAt(1, QColor(0x20, 0x24, 0x50, 0));
        p.save();
        p.translate(112, 210);
        p.scale(76, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawEllipse(QPointF(0, 0), 1, 1);
        p.restore();
    }

    p.save();
    p.translate(30, 204);
    p.rotate(7);
    paintQuill(p);
    p.restore();

    // The Q's tail.
    QPainterPath tail;
    tail.moveTo(150, 160);
    tail.cubicTo(168, 182, 180, 200, 197, 211);
    tail.cubicTo(176, 212, 150, 204, 130, 180);
    tail.closeSubpath();
    drawFilled(p, tail, gradient({140, 170}, {195, 210}, indigo, indigoDark), pen(indigoInk, 2.5));

    // Feet.
    for (const qreal x : {84.0, 134.0}) {
        p.setBrush(gradient({0, 190}, {0, 210}, indigo, indigoDark));
        p.setPen(pen(indigoInk, 2.5));
        p.drawEllipse(QPointF(x, 198), 19, 10.5);
    }

    paintArm(p, QPointF(62, 150), QPointF(35, 163));
    paintArm(p, QPointF(160, 118), QPointF(183, 94));

    QRadialGradient bodyFill(QPointF(84, 100), 100, QPointF(78, 86));
    bodyFill.setColorAt(0, indigoLight);
    bodyFill.setColorAt(0.45, indigo);
    bodyFill.setColorAt(1, indigoDark);
    p.setBrush(bodyFill);
    p.setPen(pen(indigoInk, 2.6));
    p.drawEllipse(centre, radius, radius);

    // Glossy highlight on the upper left.
    {
        p.save();
        p.translate(78, 84);
        p.rotate(-35);
        QRadialGradient gloss(QPointF(0, 0), 20);
        gloss.setColorAt(0, QColor(0xff, 0xff, 0xff, 170));
        gloss.setColorAt(1, QColor(0xff, 0xff, 0xff, 0));
        p.scale(1, 0.55);
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        p.drawEllipse(QPointF(0, 0), 20, 20);
        p.restore();
    }

    // Hand over the quill shaft, as if gripping it.
    p.setBrush(indigo);
    p.setPen(pen(indigoInk, 2.5));
    p.drawEllipse(QPointF(35, 163), 9.5, 9.5);
    p.setPen(pen(QColor(0x2b, 0x35, 0x90, 150), 1.3));
    p.drawArc(QRectF(29, 160, 10, 8), 200 * 16, 120 * 16);

    // Curl of hair on top.
    QPainterPath curl;
    curl.moveTo(106, 63);
    curl.cubicTo(102, 48, 112, 36, 122, 41);
    curl.cubicTo(130, 46, 125, 57, 117, 53);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(indigoInk, 6.5));
    p.drawPath(curl);
    p.setPen(pen(indigo, 3.2));
    p.drawPath(curl);

    // Face.
    paintEye(p, QPointF(88, 120));
    paintEye(p, QPointF(126, 120));
    paintCheek(p, QPointF(70, 141));
    paintCheek(p, QPointF(144, 141));

    QPainterPath mouth;
    mouth.moveTo(96, 140);
    mouth.cubicTo(98, 157, 116, 157, 118, 140);
    mouth.quadTo(107, 144, 96, 140);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7a, 0x1e, 0x3a));
    p.drawPath(mouth);
    p.save();
    p.setClipPath(mouth);
    p.setBrush(QColor(0xff, 0x7a, 0x98));
    p.drawEllipse(QPointF(107, 154), 7.5, 5);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0x2a, 0x10, 0x30), 1.6));
    p.drawPath(mouth);
}

QImage drawMascot(int scale)
{
    QImage image = newCanvas(200, 230, scale);
    QPainter p;
    beginPainting(p, image, scale);
    paintMascot(p);
    return image;
}
