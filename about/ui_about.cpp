/*
 * Builds the dialog's widgets as its children at fixed positions, with no layout, and sets their
 * texts in a separate step that needs the widgets to exist.
 */
#include "ui_about.h"

#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QMetaObject>
#include <QPixmap>

void Ui_About::setupUi(QDialog *About)
{
    if (About->objectName().isEmpty())
        About->setObjectName(QStringLiteral("About"));
    // The larger of each side is taken: a hint of 500 x 100 would give 500 x 344.
    About->resize(QSize(444, 344).expandedTo(About->minimumSizeHint()));
    About->setFocusPolicy(Qt::StrongFocus);
    About->setContextMenuPolicy(Qt::NoContextMenu);
    About->setWindowIcon(QIcon(QStringLiteral(":/images/mac/logo32.png")));
    About->setSizeGripEnabled(false);
    About->setModal(true);

    versionTitle = new QLabel(About);
    versionTitle->setObjectName(QStringLiteral("versionTitle"));
    versionTitle->setGeometry(QRect(280, 40, 141, 23));
    QFont font;
    font.setFamily(QStringLiteral("Sans Serif"));
    font.setPointSize(10);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setWeight(QFont::Normal);
    font.setStrikeOut(false);
    versionTitle->setFont(font);
    versionTitle->setScaledContents(true);
    versionTitle->setAlignment(Qt::AlignCenter);

    textEdit = new QTextEdit(About);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(QRect(10, 130, 421, 201));
    textEdit->setEnabled(true);
    textEdit->setReadOnly(true);

    // Created after the version label, so the banner lies above it; the banner is transparent
    // where the label is, and the version shows through.
    quib = new QLabel(About);
    quib->setObjectName(QStringLiteral("quib"));
    // Ends at y 10 + 112 = 122, 8 pixels above the text box at 130, and spans x 10 to 441, so it
    // takes in the whole width of the version label (280 to 421).
    quib->setGeometry(QRect(10, 10, 431, 112));
    quib->setPixmap(QPixmap(QStringLiteral(":/images/win/quiblogo.png")));

    retranslateUi(About);

    // Matches slots to child widgets by object name, so the names must be set before it.
    QMetaObject::connectSlotsByName(About);
}

void Ui_About::retranslateUi(QDialog *About)
{
    About->setWindowTitle(QCoreApplication::translate("About", "About"));
    versionTitle->setText(QCoreApplication::translate("About", "0.1.6"));
    quib->setText(QString());
}
