#include "about/about.h"

#include <QPixmap>

About::About(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    ui.setupUi(this);
    // On a screen with more than one device pixel to the logical pixel the banner drawn at twice
    // the size keeps its edges sharp; it covers the same logical rectangle.
    QPixmap banner;
    if (devicePixelRatioF() > 1.0 && banner.load(QStringLiteral(":/images/win/quiblogo@2x.png"))) {
        banner.setDevicePixelRatio(2.0);
        ui.quib->setPixmap(banner);
    }
}

About::~About() = default;

Ui_About *About::getUi()
{
    return &ui;
}
