/*
 * Shared helpers for the drawings. Text goes from loadFont's family name through makeFont and
 * textPath to an outline, which fitLeft or fitCentred scales into a box. newCanvas and
 * beginPainting need the same scale, or the drawing won't match its canvas.
 */
#include "painting.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <cstdio>
#include <cstdlib>

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "drawimages: %s\n", qPrintable(message));
    std::exit(1);
}

QString loadFont(const QString &path)
{
    // This registers the font with the running application, so a QGuiApplication must exist first;
    // makeFont then finds it by the family name returned.
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        fail(QStringLiteral("cannot load font %1").arg(path));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        fail(QStringLiteral("font %1 has no family name").arg(path));
    return families.first();
}

QFont makeFont(const QString &family, QFont::Weight weight, int pixelSize)
{
    QFont font(family);
    font.setWeight(weight);
    font.setPixelSize(pixelSize);
    // Hinting would bend the outlines to the pixel grid of this size, though they are rescaled
    // afterwards.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QPainterPath textPath(const QFont &font, const QString &text)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

QPainterPath fitLeft(const QPainterPath &path, const QRectF &box)
{
    const QRectF bounds = path.boundingRect();
    // The tighter side decides: a 500x100 outline in a 140x15 box gets min(0.28, 0.15) = 0.15 and
    // becomes 75x15. The outline must have some width and height, as both are divisors.
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform t;
    // QTransform applies these calls last to first: the outline moves to the origin, is scaled,
    // then goes to its place.
    t.translate(box.left(), box.center().y() - bounds.height() * scale / 2);
    t.scale(scale, scale);
    t.translate(-bounds.left(), -bounds.top());
    return t.map(path);
}

QPainterPath fitCentred(const QPainterPath &path, const QRectF &box)
{
    const QRectF bounds = path.boundingRect();
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

QImage newCanvas(int width, int height, int scale)
{
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and drawBanner's check needs untouched ones to have
    // alpha 0.
    image.fill(Qt::transparent);
    return image;
}

void beginPainting(QPainter &p, QImage &canvas, int scale)
{
    p.begin(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    if (scale != 1)
        p.scale(scale, scale);
}

QPen pen(const QColor &color, qreal width)
{
    QPen p(color, width);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

QLinearGradient gradient(QPointF start, QPointF end, const QColor &from, const QColor &to)
{
    QLinearGradient g(start, end);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

void drawFilled(QPainter &p, const QPainterPath &path, const QBrush &fill, const QPen &outline)
{
    // Brush and pen stay set on the painter afterwards.
    p.setBrush(fill);
    p.setPen(outline);
    p.drawPath(path);
}
