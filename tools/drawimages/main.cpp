// Draws Quibron's embedded artwork and writes it as PNG files into <images-folder>/win and
// <images-folder>/mac, and the application icon into an icon theme folder. Every shape is painted
// from code so the images can be regenerated and changed without an image editor.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Brand palette, shared by the mascot, the logo and the banner.
const QColor indigoLight(0xa3, 0xad, 0xff);
const QColor indigo(0x6a, 0x79, 0xf2);
const QColor indigoDark(0x3b, 0x48, 0xbe);
const QColor indigoInk(0x2b, 0x35, 0x90);

struct Fonts
{
    QString sans;
    QString sansBold;
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "drawimages: %s\n", qPrintable(message));
    std::exit(1);
}

// Qt may find no system fonts at all (offscreen, minimal installs), so the fonts are loaded from
// their files; without them the banner would silently fall back to boxes.
QString loadFont(const QString &path)
{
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

// Scales the outline uniformly so that it fits into box, left aligned and vertically centred.
QPainterPath fitLeft(const QPainterPath &path, const QRectF &box)
{
    const QRectF bounds = path.boundingRect();
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform t;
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

// A transparent canvas of width x height logical pixels, scale device pixels to each.
QImage newCanvas(int width, int height, int scale = 1)
{
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Antialiased, and scaled so the same logical drawing fills a canvas made at scale. At scale 1
// the painter keeps its identity transform, so the 1x images stay exactly as they were.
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

// --- mascot -----------------------------------------------------------------------------------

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
    QLinearGradient nibFill(-4, 0, 4, 0);
    nibFill.setColorAt(0, QColor(0xff, 0xe0, 0x8a));
    nibFill.setColorAt(1, QColor(0xc8, 0x8e, 0x22));
    p.setBrush(nibFill);
    p.setPen(pen(QColor(0x86, 0x5a, 0x10), 1.1));
    p.drawPath(nib);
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
    QLinearGradient tailFill(140, 170, 195, 210);
    tailFill.setColorAt(0, indigo);
    tailFill.setColorAt(1, indigoDark);
    p.setBrush(tailFill);
    p.setPen(pen(indigoInk, 2.5));
    p.drawPath(tail);

    // Feet.
    for (const qreal x : {84.0, 134.0}) {
        QLinearGradient footFill(0, 190, 0, 210);
        footFill.setColorAt(0, indigo);
        footFill.setColorAt(1, indigoDark);
        p.setBrush(footFill);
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

// --- logo ---------------------------------------------------------------------------------------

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
    QLinearGradient fill(tile.fillStart, tile.fillEnd);
    fill.setColorAt(0, logoFillTop);
    fill.setColorAt(1, logoFillBottom);
    p.setBrush(fill);
    p.setPen(pen(logoOutline, tile.outlineWidth));
    p.drawRoundedRect(tile.box, tile.cornerRadius, tile.cornerRadius);

    p.setPen(Qt::NoPen);
    p.setBrush(logoShadow);
    p.drawPath(tile.q.translated(0, tile.shadowOffset));
    p.setBrush(logoLetter);
    p.drawPath(tile.q);
}

QImage drawLogo(int size, const Fonts &fonts)
{
    QImage image = newCanvas(size, size);
    QPainter p;
    beginPainting(p, image, 1);
    paintLogoTile(p, logoTile(size, fonts));
    return image;
}

// --- scalable logo ------------------------------------------------------------------------------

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

// --- banner -------------------------------------------------------------------------------------

// The About dialog shows its version label through this part of the banner, so nothing may be
// painted there.
const QRect versionHole(264, 24, 154, 36);

QImage drawBanner(const Fonts &fonts, int scale)
{
    QImage image = newCanvas(430, 112, scale);
    QPainter p;
    beginPainting(p, image, scale);

    p.save();
    p.translate(4, 2);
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
    QLinearGradient nameFill(nameBounds.topLeft(), nameBounds.bottomLeft());
    nameFill.setColorAt(0, QColor(0x5d, 0x6c, 0xf0));
    nameFill.setColorAt(1, QColor(0x2f, 0x3a, 0xa8));
    p.setBrush(nameFill);
    p.drawPath(name);
    p.end();

    const QRect hole(versionHole.topLeft() * scale, versionHole.size() * scale);
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                fail(QStringLiteral("banner paints over the version label at %1,%2").arg(x).arg(y));
    return image;
}

// --- toolbar and list icons ---------------------------------------------------------------------

// A serif T built from whole-pixel rectangles, so it stays crisp at 32x32.
QImage drawTrueTypeIcon(int scale)
{
    QImage image = newCanvas(32, 32, scale);
    QPainter p;
    beginPainting(p, image, scale);

    QLinearGradient page(0, 2, 0, 30);
    page.setColorAt(0, QColor(0xff, 0xff, 0xff));
    page.setColorAt(1, QColor(0xe6, 0xea, 0xf4));
    p.setBrush(page);
    p.setPen(pen(QColor(0x7d, 0x86, 0x9c), 1));
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 4, 4);

    const QColor ink(0x1f, 0x2a, 0x5c);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRect(7, 7, 18, 4));   // crossbar
    p.drawRect(QRect(7, 7, 2, 7));    // left serif
    p.drawRect(QRect(23, 7, 2, 7));   // right serif
    p.drawRect(QRect(14, 11, 4, 13)); // stem
    p.drawRect(QRect(11, 23, 10, 2)); // foot
    return image;
}

struct FolderColours
{
    QColor light;
    QColor mid;
    QColor dark;
    QColor line;
};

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
    QLinearGradient backFill(0, 5, 0, 27);
    backFill.setColorAt(0, mid);
    backFill.setColorAt(1, dark);
    p.setBrush(backFill);
    p.setPen(pen(line, 1));
    p.drawPath(back);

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
    QLinearGradient frontFill(0, 14, 0, 27);
    frontFill.setColorAt(0, light);
    frontFill.setColorAt(1, mid);
    p.setBrush(frontFill);
    p.setPen(pen(line, 1));
    p.drawPath(front);

    // Highlight along the front's top edge.
    p.setPen(pen(QColor(0xff, 0xff, 0xff, 150), 1));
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
    p.drawArc(QRectF(8.5, 9.5, 15, 15), 125 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    p.drawRoundedRect(QRectF(14, 6, 4, 11), 1.5, 1.5);
    return image;
}

// --- output -------------------------------------------------------------------------------------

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

} // namespace

int main(int argc, char *argv[])
{
    // No display is needed; painting happens in memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc != 3) {
        std::fprintf(stderr, "usage: drawimages <images-folder> <icon-theme-folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString themeDir = QString::fromLocal8Bit(argv[2]);
    const QString winDir = root + QStringLiteral("/win");
    const QString macDir = root + QStringLiteral("/mac");
    for (const QString &dir : {winDir, macDir})
        if (!QDir().mkpath(dir))
            fail(QStringLiteral("cannot create %1").arg(dir));

    const QString fontDir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    Fonts fonts;
    fonts.sans = loadFont(fontDir + QStringLiteral("DejaVuSans.ttf"));
    fonts.sansBold = loadFont(fontDir + QStringLiteral("DejaVuSans-Bold.ttf"));

    // Qt picks name@2x.png on screens of device pixel ratio 2; the drawing is the same, on a
    // canvas twice as large. The logo's @2x is the 64 pixel tile, as in the icon theme.
    const struct
    {
        const char *name;
        QImage image;
    } shared[] = {
        {"logo32.png", drawLogo(32, fonts)},    {"logo32@2x.png", drawLogo(64, fonts)},
        {"quib200.png", drawMascot(1)},         {"quib200@2x.png", drawMascot(2)},
        {"quiblogo.png", drawBanner(fonts, 1)}, {"quiblogo@2x.png", drawBanner(fonts, 2)},
        {"ttfont.png", drawTrueTypeIcon(1)},    {"ttfont@2x.png", drawTrueTypeIcon(2)},
        {"exit.png", drawExitIcon(1)},          {"exit@2x.png", drawExitIcon(2)},
    };
    for (const auto &entry : shared) {
        const QByteArray bytes = pngBytes(entry.image);
        writeFile(winDir, QLatin1String(entry.name), bytes);
        writeFile(macDir, QLatin1String(entry.name), bytes);
    }

    // The folder follows each platform's look: yellow on Windows, blue-grey on macOS.
    const FolderColours winFolder{QColor(0xff, 0xe0, 0x7a), QColor(0xf8, 0xc4, 0x3a),
                                  QColor(0xe0, 0x9e, 0x1a), QColor(0x9a, 0x68, 0x08)};
    const FolderColours macFolder{QColor(0xc4, 0xd3, 0xe3), QColor(0x94, 0xab, 0xc4),
                                  QColor(0x6f, 0x88, 0xa4), QColor(0x3e, 0x52, 0x6a)};
    for (const int scale : {1, 2}) {
        const QString name =
            scale == 1 ? QStringLiteral("fileopen.png") : QStringLiteral("fileopen@2x.png");
        writeFile(winDir, name, pngBytes(drawFolderIcon(winFolder, scale)));
        writeFile(macDir, name, pngBytes(drawFolderIcon(macFolder, scale)));
    }

    // The application icon in the freedesktop icon theme layout, named after the application's
    // id so that desktop entries and gtk-update-icon-cache find it.
    const QString iconName = QStringLiteral("org.quibron.Quibron");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(size);
        if (!QDir().mkpath(dir))
            fail(QStringLiteral("cannot create %1").arg(dir));
        writeFile(dir, iconName + QStringLiteral(".png"), pngBytes(drawLogo(size, fonts)));
    }
    const QString scalableDir = themeDir + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(scalableDir))
        fail(QStringLiteral("cannot create %1").arg(scalableDir));
    writeFile(scalableDir, iconName + QStringLiteral(".svg"), logoSvg(fonts));
    return 0;
}
