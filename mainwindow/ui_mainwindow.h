/*
 * Gives MainWindow, which holds the form by value, named access to the widgets that setupUi builds
 * and retranslateUi labels.
 */
#pragma once

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>

// The form needs only pointers to these two, so code that calls their methods has to include their
// headers itself.
class FontListWidget;
class SampleView;

// The main window's form: pointers to its widgets and actions, all owned by their Qt parents.
struct Ui_MainWindow
{
    QAction *action_Quit = nullptr;
    QAction *action_About = nullptr;
    QWidget *centralwidget = nullptr;
    QWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *fontFolderLabel = nullptr;
    SampleView *textEdit = nullptr;
    QLineEdit *sampleText = nullptr;
    QLineEdit *fontFolder = nullptr;
    QLabel *sampleTextLabel = nullptr;
    QToolButton *fontFolderButton = nullptr;
    QLabel *installedlabel = nullptr;
    FontListWidget *customListWidget = nullptr;
    FontListWidget *listWidget = nullptr;
    QMenuBar *menubar = nullptr;
    QMenu *menuHelp = nullptr;
    QMenu *menu_File = nullptr;
    QStatusBar *statusbar = nullptr;

    // Has to run before anything else uses the form: until then the pointers above are null, and
    // retranslateUi dereferences them.
    void setupUi(QMainWindow *MainWindow);
    void retranslateUi(QMainWindow *MainWindow);
};
