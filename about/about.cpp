#include "about/about.h"

#include "images/imagepixmap.h"

About::About(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    ui.setupUi(this);
    // The form sets the banner drawn for one device pixel to the logical pixel; a denser screen
    // gets the one drawn at twice the size.
    if (devicePixelRatioF() > 1.0)
        ui.quib->setPixmap(imagePixmap(QStringLiteral("quiblogo.png"), devicePixelRatioF()));
}

About::~About() = default;

Ui_About *About::getUi()
{
    return &ui;
}
