#include "mainwindow/selectionkeeper.h"

#include "fontlist/fontlistwidget.h"
#include "mainwindow/sampledrawing.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <utility>

namespace {

QListWidgetItem *selectedItemOf(const FontListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

} // namespace

SelectionKeeper::SelectionKeeper(FontListWidget *upper, FontListWidget *lower,
                                 const SampleDrawing &drawing,
                                 std::function<void(FontListWidget *)> draw, QObject *parent)
    : QObject(parent), upper(upper), lower(lower), drawing(drawing), draw(std::move(draw))
{
    for (FontListWidget *list : {upper, lower}) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &SelectionKeeper::settleLater);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &SelectionKeeper::settleLater);
        // A fill or a removal leaves the selection model without a word.
        connect(list->model(), &QAbstractItemModel::modelReset, this,
                &SelectionKeeper::settleLater);
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this,
                &SelectionKeeper::settleLater);
        connect(list->model(), &QAbstractItemModel::rowsInserted, this,
                &SelectionKeeper::settleLater);
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
}

void SelectionKeeper::turnTo(FontListWidget *list)
{
    if (list->count() == 0)
        return;
    if (!list->currentItem())
        list->setCurrentRow(0);
    list->currentItem()->setSelected(true);
    drawSelectedOf(list);
}

bool SelectionKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only the user's own moves into a list turn to it: the focus coming back with the
        // window, after a menu or a dialog, or from the program, leaves the drawing alone; a
        // press is settled once it has been released.
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            if (auto *list = qobject_cast<FontListWidget *>(watched))
                turnTo(list);
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A click on a list, on a row or on its empty part, turns to it. Qt decides the row and
        // the selection of a press only when the button goes up again; the turn waits for that.
        for (FontListWidget *list : {upper, lower})
            if (watched == list->viewport())
                QMetaObject::invokeMethod(
                    this, [this, list] { turnTo(list); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void SelectionKeeper::settleLater()
{
    // Once for all the changes of one event, after the event.
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(this, &SelectionKeeper::settle, Qt::QueuedConnection);
}

FontListWidget *SelectionKeeper::listOf(const void *model) const
{
    if (model && model == upper->model())
        return upper;
    if (model && model == lower->model())
        return lower;
    return nullptr;
}

FontListWidget *SelectionKeeper::otherThan(const FontListWidget *list) const
{
    return list == upper ? lower : upper;
}

// Draws the selected item of the list, making it current first, and leaves nothing else
// selected.
void SelectionKeeper::drawSelectedOf(FontListWidget *list)
{
    otherThan(list)->clearSelection();
    QListWidgetItem *item = selectedItemOf(list);
    if (item && item != list->currentItem())
        list->setCurrentItem(item);
    if (drawing.item() != list->currentIndex())
        draw(list);
    if (item)
        item->setSelected(true);
}

void SelectionKeeper::settle()
{
    pending = false;
    QListWidgetItem *upperSelected = selectedItemOf(upper);
    QListWidgetItem *lowerSelected = selectedItemOf(lower);
    const QPersistentModelIndex drawn = drawing.item();
    auto isDrawn = [&drawn](const FontListWidget *list, QListWidgetItem *item) {
        return item && drawn.isValid() && list->indexFromItem(item) == QModelIndex(drawn);
    };

    if (upperSelected && lowerSelected) {
        // The item that is not drawn is the one just selected.
        drawSelectedOf(isDrawn(upper, upperSelected) ? lower : upper);
    } else if (upperSelected || lowerSelected) {
        FontListWidget *list = upperSelected ? upper : lower;
        if (!isDrawn(list, upperSelected ? upperSelected : lowerSelected))
            drawSelectedOf(list);
    } else if (drawn.isValid()) {
        if (FontListWidget *list = listOf(drawn.model()))
            list->itemFromIndex(drawn)->setSelected(true);
    } else if (FontListWidget *list = listOf(drawing.model())) {
        // The drawn item has gone from its list: the one in its place takes over.
        if (list->count() > 0) {
            list->setCurrentRow(qMin(drawing.row(), list->count() - 1));
            drawSelectedOf(list);
        } else {
            draw(list);
        }
    }
}
