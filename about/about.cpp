#include "about/about.h"

About::About(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    ui.setupUi(this);
}

About::~About() = default;

Ui_About *About::getUi()
{
    return &ui;
}
