#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class FontListWidget;
class QEvent;

// The one owner of what the user has picked: which list's current item is highlighted and
// drawn, and which one the context menu acts on. Once an event has been handled, either exactly
// one item of the two lists is highlighted, its list has the keyboard focus (or the focus is
// outside both lists) and the sample draws its font, or none is and the sample draws no font.
//
// The user turns to a list by every way the focus can enter it (a click or a right click on a
// row or on the empty part, Tab, a mnemonic, the Menu key, the window getting the focus back
// after a dialog, the program): its current item, its first row when it has none, becomes the
// highlighted and drawn one. Qt moves the current rows and the selection on its own (a fill, a
// removal); whatever did so, the keeper settles the difference after the event. While a list
// has the keyboard focus, it holds the highlight; otherwise one set of rules decides:
// - two items selected: the one just selected is drawn and the other unselected;
// - one selected but another drawn: the selected one is drawn;
// - none selected: the drawn item is selected again; if it has gone from its list, the item
//   now at its row (the last row, when it was below) is selected and drawn, and with the list
//   empty nothing is drawn.
//
// The keeper draws nothing itself: it says which list's current item to draw, by fontToShow or
// by the return value of listToShow, and notes that item as the drawn one.
class SelectionKeeper : public QObject
{
    Q_OBJECT

public:
    SelectionKeeper(FontListWidget *notInstalled, FontListWidget *installed, QObject *parent);

    // The list whose current item a change of a current row shows: the one the user works in;
    // otherwise (start-up, a refill) the installed one. Its current item counts as drawn from now.
    FontListWidget *listToShow();
    // The list whose highlighted item is drawn; null when none is.
    FontListWidget *listInView() const;
    // The list whose highlighted current item the context menu acts on: the one with the
    // keyboard focus; null when the focus is outside both lists. Its current item may be
    // unhighlighted only when it has none (an empty list): then there is nothing to act on.
    FontListWidget *listActedOn() const;
    // The user has turned to the list: it takes the keyboard focus, and its current item (its
    // first row when it has none) becomes the highlighted and drawn one.
    void turnTo(FontListWidget *list);

signals:
    // The current item of the list is to be drawn (or nothing, when it has none).
    void fontToShow(FontListWidget *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void settleLater();
    void settle();
    void settleIn(FontListWidget *list);
    FontListWidget *listOf(const QObject *watched) const;
    FontListWidget *listOfModel(const void *model) const;
    FontListWidget *otherThan(const FontListWidget *list) const;
    bool isTurnedTo(const FontListWidget *list) const;
    void noteDrawn(const FontListWidget *list);
    void show(FontListWidget *list);
    void drawSelectedOf(FontListWidget *list);

    FontListWidget *notInstalled;
    FontListWidget *installed;
    // The lists' viewports, where the mouse's events arrive; the lists keep theirs for good.
    const QObject *viewports[2];
    // The item whose font is drawn (invalid when none is, or when it has gone from its list),
    // and the model and row it had when it was drawn (null when no item was).
    QPersistentModelIndex drawn;
    const void *drawnModel = nullptr;
    int drawnRow = -1;
    bool pending = false;
};
