#pragma once

#include <QPoint>
#include <QString>

class MainWindow;
class QListWidget;

// Where a step points in a list: the middle of the row with that number, or, for "free", a point
// below the rows.
QPoint pointInList(const QListWidget *list, const QString &where);

// Plays one step on the main window as the user does it: "click not-installed 1" (a row),
// "click installed free" (below the rows), "alt+i", "tab", "backtab", "down", "type" (one more
// letter at the end of the sample text), "choose <folder>" (the folder button and the dialog),
// "remove" (what the installed list's context menu entry runs); or as the program does:
// "focus <object name>" (it moves the focus there), "current installed 2" (it makes a row
// current). False for a step it does not know, a click below the rows that meets a row, a dialog
// that did not open or refused the folder, and a widget that did not take the focus. What the
// step queued is handled before it returns.
bool playStep(MainWindow &window, const QString &step);
