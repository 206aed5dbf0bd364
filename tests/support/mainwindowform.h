/*
 * Looks up the window's widgets by name once, on construction, and keeps plain pointers to them.
 * The window still owns the widgets, so the struct must not be used after the window is gone. A
 * failed lookup ends the program inside formChild(), so a constructed struct holds no null pointer
 * and callers need not check.
 */
#pragma once

#include "fontlist/fontlistwidget.h"
#include "mainwindow/mainwindow.h"
#include "sampleview/sampleview.h"
#include "tests/support/formchild.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

// The main window's widgets that the tests drive, found by the object names its form gives them.
struct MainWindowForm
{
    explicit MainWindowForm(const MainWindow &window)
        : customListWidget(formChild<FontListWidget>(&window, "customListWidget")),
          listWidget(formChild<FontListWidget>(&window, "listWidget")),
          textEdit(formChild<SampleView>(&window, "textEdit")),
          sampleText(formChild<QLineEdit>(&window, "sampleText")),
          fontFolder(formChild<QLineEdit>(&window, "fontFolder")),
          fontFolderButton(formChild<QToolButton>(&window, "fontFolderButton")),
          action_Quit(formChild<QAction>(&window, "action_Quit"))
    {
    }

    FontListWidget *customListWidget;
    FontListWidget *listWidget;
    SampleView *textEdit;
    QLineEdit *sampleText;
    QLineEdit *fontFolder;
    QToolButton *fontFolderButton;
    QAction *action_Quit;
};
