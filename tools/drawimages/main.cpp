// Draws Quibron's embedded artwork and writes it as PNG files into <images-folder>/win and
// <images-folder>/mac, and the application icon into an icon theme folder. Every shape is painted
// from code so the images can be regenerated and changed without an image editor.

#include "banner.h"
#include "icons.h"
#include "logo.h"
#include "mascot.h"
#include "painting.h"
#include "pngoutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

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
