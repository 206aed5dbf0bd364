#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class About;
}

// The dialog that shows the logo, the version and where to send feedback. The form creates the
// banner after the version label, so the banner lies above it; the banner is transparent where
// the label is, and the version shows through.
class About : public QDialog
{
    Q_OBJECT

public:
    About(QWidget *parent, Qt::WindowFlags flags);
    ~About() override;

    // The label that names the version.
    void setVersionText(const QString &text);
    // The text below it: where to send feedback.
    void setFeedbackText(const QString &text);

private:
    std::unique_ptr<Ui::About> ui;
};
