#pragma once

#include <QObject>

#include <functional>

class FontListWidget;
class QEvent;
class SampleDrawing;

// Keeps the two font lists and the sample together: once an event has been handled, either
// exactly one item of the two lists is selected and the sample draws its font, or none is and
// the sample draws no font. Qt moves the current rows and the selection on its own (a press, a
// fill, a removal, the focus coming back); whatever did so, the keeper settles the difference
// after the event, by one set of rules:
// - two items selected: the one just selected is drawn and the other unselected;
// - one selected but another drawn: the selected one is drawn;
// - none selected: the drawn item is selected again; if it has gone from its list, the item
//   now at its row (the last row, when it was below) is selected and drawn, and with the list
//   empty nothing is drawn.
class SelectionKeeper : public QObject
{
    Q_OBJECT

public:
    // draw shows the current item of a list, as the main window does when the user picks it.
    SelectionKeeper(FontListWidget *upper, FontListWidget *lower, const SampleDrawing &drawing,
                    std::function<void(FontListWidget *)> draw, QObject *parent);

    // The user has turned to the list (Tab, its mnemonic, a click anywhere on it): its current
    // item, its first row when it has none, becomes the selected and drawn one.
    void turnTo(FontListWidget *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void settleLater();
    void settle();
    FontListWidget *listOf(const void *model) const;
    FontListWidget *otherThan(const FontListWidget *list) const;
    void drawSelectedOf(FontListWidget *list);

    FontListWidget *upper;
    FontListWidget *lower;
    const SampleDrawing &drawing;
    std::function<void(FontListWidget *)> draw;
    bool pending = false;
};
