#pragma once

#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QContextMenuEvent;
class QErrorMessage;
class QListWidgetItem;

// The viewer's only window: the fonts of a chosen folder above the installed fonts, and the
// sample text drawn in whichever font is current.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    Ui_MainWindow *getUi();
    QString systemFontFolder() const;
    void refillInstalledList();

public slots:
    void showAlphabet(int currentRow);
    void showSampleText(const QString &sampleText);
    void openFontFolder();
    void error(const QString &message);
    void about();
    void installFont();
    void removeFont();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void readSettings();
    void writeSettings();
    void showError(const QString &message);
    void showNextError();

    QString defaultSampleText;
    QErrorMessage *errorMessage = nullptr;
    // The message that errorMessage shows now (empty when hidden) and those waiting behind it.
    QString shownError;
    QStringList waitingErrors;
    // Built from mainwindow.ui. The mnemonic of "Installed Fonts" leads to the upper list on
    // purpose: the label sits between the two lists.
    Ui_MainWindow ui;
};
