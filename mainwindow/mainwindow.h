#pragma once

#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

class FontListWidget;
class QCloseEvent;
class QContextMenuEvent;
class QErrorMessage;
class QEvent;
class QListWidgetItem;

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
    void showCurrentItemOf(FontListWidget *list);
    FontListWidget *selectedList() const;
    void showError(const QString &message);
    void showNextError();

    QString defaultSampleText;
    QErrorMessage *errorMessage = nullptr;
    // The message that errorMessage shows now (empty when hidden) and those waiting behind it.
    QString shownError;
    QStringList waitingErrors;
    // The item that the view showed last (its font, or nothing for an item without one), the
    // font path and text that the view draws, and the sample view's messages already shown for
    // that drawing.
    QPersistentModelIndex shownItem;
    QStringList shownDrawing;
    QStringList drawingErrors;
    // Built from mainwindow.ui. The mnemonic of "Installed Fonts" leads to the upper list on
    // purpose: the label sits between the two lists.
    Ui_MainWindow ui;
};
