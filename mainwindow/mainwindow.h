#pragma once

#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class ErrorQueue;
class FontListWidget;
class QCloseEvent;
class QContextMenuEvent;
class QEvent;
class QListWidgetItem;
class SampleDrawing;
class SelectionKeeper;

// The viewer's only window: the fonts of a chosen folder above the installed fonts, and the
// sample text drawn in the font that the user picked last in either list.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    Ui_MainWindow *getUi();
    QString systemFontFolder() const;
    // The system font folder for the given environment; traces the SystemRoot entries it found
    // under "env,installFont()".
    static QString systemFontFolder(const QStringList &environment);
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readSettings();
    void writeSettings();
    void showFontOf(FontListWidget *list);
    bool isTurnedTo(const FontListWidget *list) const;
    FontListWidget *selectedList() const;

    QString defaultSampleText;
    ErrorQueue *errors = nullptr;
    SelectionKeeper *keeper = nullptr;
    // Built from mainwindow.ui. The mnemonic of "Installed Fonts" leads to the upper list on
    // purpose: the label sits between the two lists.
    Ui_MainWindow ui;
    // What textEdit draws, made once the form is built.
    std::unique_ptr<SampleDrawing> drawing;
};
