#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class ErrorQueue;
class FontListWidget;
class QCloseEvent;
class QContextMenuEvent;
class SelectionKeeper;

namespace Ui {
class MainWindow;
}

// The viewer's only window: the not-installed list (the fonts of a folder the user chooses) above
// the installed list, and the sample text drawn in the font that the user picked last in either
// list.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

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

private:
    void readSettings();
    void writeSettings();
    void traceError(const QString &message);
    // Draws the font of the list's current item with the sample text; an item without a font
    // (an empty path) leaves the view empty, in the font it had, and no item at all leaves it
    // without a font.
    void showFontOf(FontListWidget *list);
    // The same with a sample text already at hand, as the line edit hands it on when it changes.
    void showFontWithText(FontListWidget *list, const QString &sampleText);

    QString defaultSampleText;
    ErrorQueue *errors = nullptr;
    SelectionKeeper *keeper = nullptr;
    // Built from mainwindow.ui. The mnemonic of "Installed Fonts" leads to the not-installed list
    // on purpose: the label sits between the two lists.
    std::unique_ptr<Ui::MainWindow> ui;
};
