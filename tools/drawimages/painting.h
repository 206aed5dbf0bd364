#pragma once

#include <QColor>
#include <QFont>
#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Brand palette, shared by the mascot, the logo and the banner.
inline const QColor indigoLight(0xa3, 0xad, 0xff);
inline const QColor indigo(0x6a, 0x79, 0xf2);
inline const QColor indigoDark(0x3b, 0x48, 0xbe);
inline const QColor indigoInk(0x2b, 0x35, 0x90);

// The families of the two fonts the text is drawn from.
struct Fonts
{
    QString sans;
    QString sansBold;
};

// Says what went wrong and ends the program.
[[noreturn]] void fail(const QString &message);

// Qt may find no system fonts at all (offscreen, minimal installs), so the fonts are loaded from
// their files; without them the banner would silently fall back to boxes.
QString loadFont(const QString &path);

QFont makeFont(const QString &family, QFont::Weight weight, int pixelSize);

QPainterPath textPath(const QFont &font, const QString &text);

// Scales the outline uniformly so that it fits into box, left aligned and vertically centred.
QPainterPath fitLeft(const QPainterPath &path, const QRectF &box);

// The same, centred in box.
QPainterPath fitCentred(const QPainterPath &path, const QRectF &box);

// A transparent canvas of width x height logical pixels, scale device pixels to each.
QImage newCanvas(int width, int height, int scale = 1);

// Antialiased, and scaled so the same logical drawing fills a canvas made at scale. At scale 1
// the painter keeps its identity transform, so the 1x images stay exactly as they were.
void beginPainting(QPainter &p, QImage &canvas, int scale);

// A pen with round joins and caps.
QPen pen(const QColor &color, qreal width);

// A linear gradient from one colour at start to another at end.
QLinearGradient gradient(QPointF start, QPointF end, const QColor &from, const QColor &to);

// The outline filled with the brush and drawn with the pen.
void drawFilled(QPainter &p, const QPainterPath &path, const QBrush &fill, const QPen &outline);
