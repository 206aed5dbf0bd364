#include "logo.h"

#include "painting.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace {

// The logo mark: a rounded indigo tile with a white Q and the Q's drop shadow. One description
// serves the painted icons of every size and the scalable one.
struct LogoTile
{
    QRectF box; // the outline's centre line
    qreal cornerRadius;
    qreal outlineWidth;
    QPointF fillStart; // the fill's gradient runs from top to bottom
    QPointF fillEnd;
    QPainterPath q;
    qreal shadowOffset;
};

const QColor logoFillTop(0x86, 0x92, 0xff);
const QColor logoFillBottom = indigoDark;
const QColor logoOutline = indigoInk;
const QColor logoShadow(0x1c, 0x23, 0x6e, 110);
const QColor logoLetter(0xff, 0xff, 0xff);

// The tile for a size x size icon. The margin is a whole number of pixels plus a half, so that
// a one pixel outline covers whole pixels at the small sizes.
LogoTile logoTile(int size, const Fonts &fonts)
{
    const qreal margin = std::floor(size * 3 / 64.0) + 0.5;
    LogoTile tile;
    tile.box = QRectF(margin, margin, size - 2 * margin, size - 2 * margin);
    const qreal s = tile.box.width();
    tile.cornerRadius = s * 0.22;
    tile.outlineWidth = qMax<qreal>(1.0, s / 30);
    tile.fillStart = tile.box.topLeft();
    tile.fillEnd = tile.box.bottomLeft();
    const QPointF c = tile.box.center();
    tile.q = fitCentred(textPath(makeFont(fonts.sansBold, QFont::Bold, 100), QStringLiteral("Q")),
                        QRectF(c.x() - s * 0.33, c.y() - s * 0.37, s * 0.66, s * 0.78));
    tile.shadowOffset = qMax<qreal>(1.0, s / 32);
    return tile;
}

void paintLogoTile(QPainter &p, const LogoTile &tile)
{
    p.setBrush(gradient(tile.fillStart, tile.fillEnd, logoFillTop, logoFillBottom));
    p.setPen(pen(logoOutline, tile.outlineWidth));
    p.drawRoundedRect(tile.box, tile.cornerRadius, tile.cornerRadius);

    p.setPen(Qt::NoPen);
    p.setBrush(logoShadow);
    p.drawPath(tile.q.translated(0, tile.shadowOffset));
    p.setBrush(logoLetter);
    p.drawPath(tile.q);
}

QString svgNumber(qreal v)
{
    QString text = QString::number(v, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString svgColour(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString svgOpacity(const QColor &c)
{
    return svgNumber(c.alpha() / 255.0);
}

// Path data in SVG's syntax; the outline of a glyph holds only moves, lines and cubic curves.
QString svgPathData(const QPainterPath &path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += QStringLiteral("M%1 %2").arg(svgNumber(e.x), svgNumber(e.y));
            break;
        case QPainterPath::LineToElement:
            d += QStringLiteral("L%1 %2").arg(svgNumber(e.x), svgNumber(e.y));
            break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                     .arg(svgNumber(e.x), svgNumber(e.y), svgNumber(c2.x), svgNumber(c2.y),
                          svgNumber(end.x), svgNumber(end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            fail(QStringLiteral("stray curve data in the logo's outline"));
        }
    }
    return d;
}

} // namespace

QImage drawLogo(int size, const Fonts &fonts)
{
    QImage image = newCanvas(size, size);
    QPainter p;
    beginPainting(p, image, 1);
    paintLogoTile(p, logoTile(size, fonts));
    return image;
}

// The same tile as the painted icons, written out as SVG at the size of the largest of them.
QByteArray logoSvg(const Fonts &fonts)
{
    const int size = 256;
    const LogoTile tile = logoTile(size, fonts);
    const QString fillRule = tile.q.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero")
                                                                  : QStringLiteral("evenodd");
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                          "viewBox=\"0 0 %1 %1\">\n")
               .arg(size);
    svg +=
        QStringLiteral("  <defs>\n    <linearGradient id=\"fill\" gradientUnits=\"userSpaceOnUse\" "
                       "x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\">\n")
            .arg(svgNumber(tile.fillStart.x()), svgNumber(tile.fillStart.y()),
                 svgNumber(tile.fillEnd.x()), svgNumber(tile.fillEnd.y()));
    svg += QStringLiteral("      <stop offset=\"0\" stop-color=\"%1\"/>\n")
               .arg(svgColour(logoFillTop));
    svg += QStringLiteral("      <stop offset=\"1\" stop-color=\"%1\"/>\n")
               .arg(svgColour(logoFillBottom));
    svg += QStringLiteral("    </linearGradient>\n  </defs>\n");
    svg +=
        QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" ry=\"%5\" "
                       "fill=\"url(#fill)\" stroke=\"%6\" stroke-width=\"%7\" "
                       "stroke-linejoin=\"round\"/>\n")
            .arg(svgNumber(tile.box.x()), svgNumber(tile.box.y()), svgNumber(tile.box.width()),
                 svgNumber(tile.box.height()), svgNumber(tile.cornerRadius), svgColour(logoOutline),
                 svgNumber(tile.outlineWidth));
    const QString letter = svgPathData(tile.q);
    svg += QStringLiteral("  <path transform=\"translate(0 %1)\" fill=\"%2\" fill-opacity=\"%3\" "
                          "fill-rule=\"%4\" d=\"%5\"/>\n")
               .arg(svgNumber(tile.shadowOffset), svgColour(logoShadow), svgOpacity(logoShadow),
                    fillRule, letter);
    svg += QStringLiteral("  <path fill=\"%1\" fill-rule=\"%2\" d=\"%3\"/>\n")
               .arg(svgColour(logoLetter), fillRule, letter);
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}
