#include "about/about.h"

#include "images/imagepixmap.h"
#include "ui_about.h"

About::About(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::About>())
{
    ui->setupUi(this);
    // The form sets the banner drawn for one device pixel to the logical pixel; a denser screen
    // gets the one drawn at twice the size.
    if (devicePixelRatioF() > 1.0)
        ui->quib->setPixmap(imagePixmap(QStringLiteral("quiblogo.png"), devicePixelRatioF()));
}

About::~About() = default;

void About::setVersionText(const QString &text)
{
    ui->versionTitle->setText(text);
}

void About::setFeedbackText(const QString &text)
{
    ui->textEdit->setPlainText(text);
}
