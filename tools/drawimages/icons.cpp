/*
 * Paints three small icons, each on a transparent canvas of its own. Coordinates are laid out on a
 * 32x32 grid, which the painter multiplies at larger scales. Later shapes cover earlier ones, so
 * the order of drawing matters.
 */
#include "icons.h"

#include "painting.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>

// A serif T built from whole-pixel rectangles, so it stays crisp at 32x32.
QImage drawTrueTypeIcon(int scale)
{
    QImage image = newCanvas(32, 32, scale);
    QPainter p;
    beginPainting(p, image, scale);

    p.setBrush(gradient({0, 2}, {0, 30}, QColor(0xff, 0xff, 0xff), QColor(0xe6, 0xea, 0xf4)));
    p.setPen(pen(QColor(0x7d, 0x86, 0x9c), 1));
    // Centred on half pixels, the one pixel outline fills whole pixels: the left edge at 2.5
    // covers 2 to 3.
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 4, 4);

    const QColor ink(0x1f, 0x2a, 0x5c);
    // Without a pen each QRect fills exactly its own pixels; crossbar, stem and foot all centre on
    // x = 16.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRect(7, 7, 18, 4));   // crossbar
    p.drawRect(QRect(7, 7, 2, 7));    // left serif
    p.drawRect(QRect(23, 7, 2, 7));   // right serif
    p.drawRect(QRect(14, 11, 4, 13)); // stem
    p.drawRect(QRect(11, 23, 10, 2)); // foot
    return image;
}

QImage drawFolderIcon(const FolderColours &colours, int scale)
{
    const QColor &light = colours.light;
    const QColor &mid = colours.mid;
    const QColor &dark = colours.dark;
    const QColor &line = colours.line;
    QImage image = newCanvas(32, 32, scale);
    QPainter p;
    beginPainting(p, image, scale);

    QPainterPath back;
    back.moveTo(2.5, 26.5);
    back.lineTo(2.5, 6.5);
    back.quadTo(2.5, 5.5, 3.5, 5.5);
    back.lineTo(11.5, 5.5);
    back.lineTo(13.5, 7.5);
    back.lineTo(26.5, 7.5);
    back.quadTo(27.5, 7.5, 27.5, 8.5);
    back.lineTo(27.5, 26.5);
    back.closeSubpath();
    drawFilled(p, back, gradient({0, 5}, {0, 27}, mid, dark), pen(line, 1));

    // The sheet reaches down to 24.5, but the front, painted later, hides it from about 14.5, so
    // only a strip with the grey line shows.
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.setPen(pen(QColor(0x9a, 0xa0, 0xac), 1));
    p.drawRect(QRectF(5.5, 10.5, 20, 14));
    p.setPen(pen(QColor(0xc4, 0xc9, 0xd2), 1));
    p.drawLine(QPointF(8.5, 13.5), QPointF(22.5, 13.5));

    QPainterPath front;
    front.moveTo(1.5, 26.5);
    front.lineTo(6.5, 14.5);
    front.lineTo(30.5, 14.5);
    front.lineTo(26.5, 26.5);
    front.closeSubpath();
    drawFilled(p, front, gradient({0, 14}, {0, 27}, light, mid), pen(line, 1));

    // Highlight along the front's top edge.
    p.setPen(pen(QColor(0xff, 0xff, 0xff, 150), 1));
    // The front's outline covers y 14 to 15, so at 15.5 this line lies directly below it.
    p.drawLine(QPointF(7.5, 15.5), QPointF(29, 15.5));
    return image;
}

// A red power button: the usual sign for leaving a program.
QImage drawExitIcon(int scale)
{
    QImage image = newCanvas(32, 32, scale);
    QPainter p;
    beginPainting(p, image, scale);

    QRadialGradient fill(QPointF(13, 10), 20);
    fill.setColorAt(0, QColor(0xff, 0x86, 0x7a));
    fill.setColorAt(0.6, QColor(0xe0, 0x3c, 0x31));
    fill.setColorAt(1, QColor(0xb0, 0x1f, 0x1a));
    p.setBrush(fill);
    p.setPen(pen(QColor(0x7e, 0x14, 0x10), 1));
    p.drawEllipse(QPointF(16, 16), 14.5, 14.5);

    const QColor glyph(0xff, 0xff, 0xff);
    QPen arcPen = pen(glyph, 3.2);
    p.setPen(arcPen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 125 + 290
    // = 415, the same as 55, which leaves a 70 degree gap at the top for the bar.
    p.drawArc(QRectF(8.5, 9.5, 15, 15), 125 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    p.drawRoundedRect(QRectF(14, 6, 4, 11), 1.5, 1.5);
    return image;
}
