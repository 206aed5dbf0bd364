#pragma once

#include <QDialog>
#include <QLabel>
#include <QTextEdit>

// The About dialog's form: pointers to its widgets, owned by the dialog.
struct Ui_About
{
    QLabel *versionTitle = nullptr;
    QTextEdit *textEdit = nullptr;
    QLabel *quib = nullptr;

    void setupUi(QDialog *About);
    void retranslateUi(QDialog *About);
};
