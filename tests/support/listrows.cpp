/*
 * Reads and selects list rows by their tool tip, which holds the file name.
 */
#include "tests/support/listrows.h"

#include <QListWidget>

QStringList fileNamesOf(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->toolTip();
    return names;
}

bool selectFile(QListWidget *list, const QString &fileName)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->toolTip() == fileName) {
            list->setCurrentRow(row);
            // Read back because a slot reacting to the change may move the current row.
            return list->currentRow() == row;
        }
    }
    return false;
}
