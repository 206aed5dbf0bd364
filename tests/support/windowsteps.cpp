/*
 * Turns a step written as words into mouse, key and focus events on the main window. playStep()
 * splits the step at spaces, picks the list it speaks of, acts by its first word and then lets
 * queued events run, so that the next step meets a settled window. Steps build on each other
 * through the window's own state, above all its focus.
 */
#include "tests/support/windowsteps.h"

#include "fontlist/fontlistwidget.h"
#include "mainwindow/mainwindow.h"
#include "tests/support/folderdialogdriver.h"
#include "tests/support/mainwindowform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

QPoint pointInList(const QListWidget *list, const QString &where)
{
    // Five pixels above the bottom edge, which is below the rows only while they leave that space;
    // playStep() checks this before it clicks.
    if (where == QLatin1String("free"))
        return QPoint(10, list->viewport()->height() - 5);
    return list->visualItemRect(list->item(where.toInt())).center();
}

bool playStep(MainWindow &window, const QString &step)
{
    const MainWindowForm ui(window);
    const QStringList words = step.split(QLatin1Char(' '));
    const QString &verb = words.first();
    // In "click not-installed 1" the second word picks the list; any other wording falls back to
    // the installed one.
    FontListWidget *list = words.size() == 3 && words[1] == QLatin1String("not-installed")
                               ? ui.customListWidget
                               : ui.listWidget;
    if (verb == QLatin1String("click") && words.size() == 3) {
        const QPoint pos = pointInList(list, words[2]);
        if (words[2] == QLatin1String("free") && list->indexAt(pos).isValid())
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    } else if (verb == QLatin1String("alt+i")) {
        QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
    } else if (verb == QLatin1String("tab")) {
        // The key goes to whichever widget has the focus, so one must hold it already.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (verb == QLatin1String("backtab")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (verb == QLatin1String("down")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    } else if (verb == QLatin1String("type")) {
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        // End moves the cursor behind the last letter, so the X is appended wherever the cursor
        // stood.
        QTest::keyClick(ui.sampleText, Qt::Key_End);
        QTest::keyClick(ui.sampleText, Qt::Key_X);
    } else if (verb == QLatin1String("choose") && words.size() == 2) {
        FolderDialogDriver dialog;
        // The answer must be prepared before the button is pressed, because a modal dialog holds
        // up this function until it is closed.
        dialog.acceptWith(words[1]);
        QTest::mousePress(ui.fontFolderButton, Qt::LeftButton);
        QTest::mouseRelease(ui.fontFolderButton, Qt::LeftButton);
        if (!dialog.opened || dialog.refused)
            return false;
    } else if (verb == QLatin1String("remove")) {
        window.removeFont();
    } else if (verb == QLatin1String("focus") && words.size() == 2) {
        QWidget *widget = window.findChild<QWidget *>(words[1]);
        if (!widget)
            return false;
        widget->setFocus();
        // Qt does not give the focus to a widget that is disabled or in an inactive window, so the
        // request alone proves nothing.
        if (!widget->hasFocus())
            return false;
    } else if (verb == QLatin1String("current") && words.size() == 3) {
        list->setCurrentRow(words[2].toInt());
    } else {
        return false;
    }
    // A click's focus is settled once the click has been handled.
    QCoreApplication::processEvents();
    return true;
}
