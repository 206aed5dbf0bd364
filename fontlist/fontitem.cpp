/*
 * Answers a list item's path and tool tip roles from one stored path, unless a value was set for
 * that role, and leaves other roles to QListWidgetItem.
 */
#include "fontlist/fontitem.h"

#include "fontlist/fontlistwidget.h"

FontItem::FontItem(const QIcon &icon, const QString &text, const QString &path, qsizetype nameStart)
    : QListWidgetItem(icon, text), path(path), nameStart(nameStart)
{
}

QVariant FontItem::data(int role) const
{
    // Data set on the item later wins over what it was made with.
    if (role == FontListWidget::FontPathRole || role == Qt::ToolTipRole) {
        const QVariant set = QListWidgetItem::data(role);
        if (set.isValid())
            return set;
        // For the path "/f/a.ttf" and nameStart 3, the tool tip is "a.ttf".
        return role == FontListWidget::FontPathRole ? path : path.mid(nameStart);
    }
    return QListWidgetItem::data(role);
}

QListWidgetItem *FontItem::clone() const
{
    return new FontItem(*this);
}
