#include "mainwindow/selectionkeeper.h"

#include "fontlist/fontlistwidget.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>

namespace {

QListWidgetItem *selectedItemOf(const FontListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool isCurrentSelected(const FontListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected();
}

} // namespace

SelectionKeeper::SelectionKeeper(FontListWidget *notInstalled, FontListWidget *installed,
                                 QObject *parent)
    : QObject(parent), notInstalled(notInstalled),
      installed(installed), viewports{notInstalled->viewport(), installed->viewport()}
{
    for (FontListWidget *list : {notInstalled, installed}) {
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

FontListWidget *SelectionKeeper::listToShow()
{
    FontListWidget *list = isTurnedTo(notInstalled) ? notInstalled : installed;
    noteDrawn(list);
    return list;
}

// The list whose current item is highlighted; the one whose item is in view when both are.
FontListWidget *SelectionKeeper::listInView() const
{
    FontListWidget *selected = nullptr;
    for (FontListWidget *list : {notInstalled, installed}) {
        if (!isCurrentSelected(list))
            continue;
        if (list->currentIndex() == drawn)
            return list;
        if (!selected)
            selected = list;
    }
    return selected;
}

FontListWidget *SelectionKeeper::listActedOn() const
{
    for (FontListWidget *list : {notInstalled, installed})
        if (isTurnedTo(list))
            return list;
    return nullptr;
}

void SelectionKeeper::turnTo(FontListWidget *list)
{
    // The keyboard goes where the highlight is; the focus entering the list turns to it once
    // more, which changes nothing.
    if (!list->hasFocus())
        list->setFocus(Qt::OtherFocusReason);
    settleIn(list);
}

// The list with the keyboard holds the highlight: its selected item, the drawn one when Qt
// took its selection (a Ctrl+click), the one now at the drawn one's row when that has gone,
// otherwise its current item, its first row when it has none. An empty list has nothing to
// highlight: the other list's font goes out of view too, since the keyboard is no longer there.
void SelectionKeeper::settleIn(FontListWidget *list)
{
    otherThan(list)->clearSelection();
    if (!selectedItemOf(list) && list->count() > 0) {
        if (drawn.isValid() && drawn.model() == list->model())
            list->setCurrentIndex(drawn);
        else if (!drawn.isValid() && drawnModel == list->model())
            list->setCurrentRow(qMin(drawnRow, list->count() - 1));
        else if (!list->currentItem())
            list->setCurrentRow(0);
        list->currentItem()->setSelected(true);
    }
    drawSelectedOf(list);
}

bool SelectionKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // A list being destroyed still sends events to its filters, when it is a list no more.
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::MouseButtonRelease &&
        type != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    FontListWidget *list = listOf(watched);
    if (!list)
        return QObject::eventFilter(watched, event);
    const bool onViewport = watched == viewports[list == notInstalled ? 0 : 1];

    switch (type) {
    case QEvent::FocusIn:
        // Whatever brought the focus (Tab, a mnemonic, the window coming back after a menu or a
        // dialog, the program), the user now works in this list. A press turns to it once Qt has
        // handled the press and placed its row (a right click's context menu comes first).
        if (onViewport)
            break;
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(
                this, [this, list] { turnTo(list); }, Qt::QueuedConnection);
        else
            turnTo(list);
        break;
    case QEvent::MouseButtonRelease:
        // A click on a list, on a row or on its empty part, turns to it. Qt decides the row and
        // the selection of a press only when the button goes up again; the turn waits for that.
        if (onViewport)
            QMetaObject::invokeMethod(
                this, [this, list] { turnTo(list); }, Qt::QueuedConnection);
        break;
    case QEvent::ContextMenu: {
        // The menu acts on what the user sees highlighted: a right click or the Menu key first
        // turns to the list as a click does, before the window builds the menu. A right click's
        // event comes through the viewport, in its coordinates (and then once more to the list,
        // as the viewport leaves it unhandled); the Menu key's to the list itself.
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const bool byKey = menuEvent->reason() == QContextMenuEvent::Keyboard;
        if (onViewport == byKey)
            break;
        if (onViewport)
            if (QListWidgetItem *item = list->itemAt(menuEvent->pos()))
                list->setCurrentItem(item);
        turnTo(list);
        break;
    }
    default:
        break;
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

FontListWidget *SelectionKeeper::listOf(const QObject *watched) const
{
    if (watched == notInstalled || watched == viewports[0])
        return notInstalled;
    if (watched == installed || watched == viewports[1])
        return installed;
    return nullptr;
}

FontListWidget *SelectionKeeper::listOfModel(const void *model) const
{
    if (model && model == notInstalled->model())
        return notInstalled;
    if (model && model == installed->model())
        return installed;
    return nullptr;
}

FontListWidget *SelectionKeeper::otherThan(const FontListWidget *list) const
{
    return list == notInstalled ? installed : notInstalled;
}

bool SelectionKeeper::isTurnedTo(const FontListWidget *list) const
{
    // The first click into a window that is not active yet gives the list the window's focus
    // before the window has the keyboard's; the row changes before the window is activated.
    const QWidget *window = list->window();
    return list->hasFocus() || (!window->isActiveWindow() && window->focusWidget() == list);
}

void SelectionKeeper::noteDrawn(const FontListWidget *list)
{
    const QModelIndex item = list->currentIndex();
    drawn = item;
    drawnModel = item.model();
    drawnRow = item.row();
}

void SelectionKeeper::show(FontListWidget *list)
{
    noteDrawn(list);
    emit fontToShow(list);
}

// Draws the selected item of the list, making it current first, and leaves nothing else
// selected.
void SelectionKeeper::drawSelectedOf(FontListWidget *list)
{
    otherThan(list)->clearSelection();
    QListWidgetItem *item = selectedItemOf(list);
    if (item && item != list->currentItem())
        list->setCurrentItem(item);
    if (drawn != list->currentIndex())
        show(list);
    if (item)
        item->setSelected(true);
}

void SelectionKeeper::settle()
{
    pending = false;
    if (FontListWidget *list = listActedOn()) {
        settleIn(list);
        return;
    }
    // The keyboard is outside both lists (the sample text, the folder button).
    QListWidgetItem *notInstalledSelected = selectedItemOf(notInstalled);
    QListWidgetItem *installedSelected = selectedItemOf(installed);
    auto isDrawn = [this](const FontListWidget *list, QListWidgetItem *item) {
        return item && drawn.isValid() && list->indexFromItem(item) == QModelIndex(drawn);
    };

    if (notInstalledSelected && installedSelected) {
        // The item that is not drawn is the one just selected.
        drawSelectedOf(isDrawn(notInstalled, notInstalledSelected) ? installed : notInstalled);
    } else if (notInstalledSelected || installedSelected) {
        FontListWidget *list = notInstalledSelected ? notInstalled : installed;
        if (!isDrawn(list, notInstalledSelected ? notInstalledSelected : installedSelected))
            drawSelectedOf(list);
    } else if (drawn.isValid()) {
        if (FontListWidget *list = listOfModel(drawn.model()))
            list->itemFromIndex(drawn)->setSelected(true);
    } else if (FontListWidget *list = listOfModel(drawnModel)) {
        // The drawn item has gone from its list: the one in its place takes over.
        if (list->count() > 0) {
            list->setCurrentRow(qMin(drawnRow, list->count() - 1));
            drawSelectedOf(list);
        } else {
            show(list);
        }
    }
}
