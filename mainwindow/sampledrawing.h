#pragma once

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

class SampleView;

// What the sample view draws: the list item it was picked from, the font file and the text, and
// the view's failures that the user has already been told of for that drawing. A font that
// cannot be drawn fails again at every paint; the user hears of it once per drawing.
class SampleDrawing
{
public:
    explicit SampleDrawing(SampleView *view);

    // Empties the view and draws the item's font with the text; an item without a font (an
    // empty path) leaves the view empty, in the font it had, and no item at all leaves it
    // without a font.
    void show(const QModelIndex &item, const QString &fontPath, const QString &text);
    // The item whose font is drawn; invalid when none is, or when it has gone from its list.
    QPersistentModelIndex item() const { return shownItem; }
    // The model and row that the item had when it was drawn; null when no item was.
    const QAbstractItemModel *model() const { return shownModel; }
    int row() const { return shownRow; }
    // True the first time the drawing fails with this message.
    bool isNewFailure(const QString &message);

private:
    SampleView *view;
    QPersistentModelIndex shownItem;
    const QAbstractItemModel *shownModel = nullptr;
    int shownRow = -1;
    QString fontPath;
    QString text;
    QStringList failures;
};
