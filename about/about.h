#pragma once

#include "ui_about.h"

#include <QDialog>

// The dialog that shows the logo, the version and where to send feedback. The form creates the
// banner after the version label, so the banner lies above it; the banner is transparent where
// the label is, and the version shows through.
class About : public QDialog
{
    Q_OBJECT

public:
    About(QWidget *parent, Qt::WindowFlags flags);
    ~About() override;

    Ui_About *getUi();

private:
    Ui_About ui;
};
