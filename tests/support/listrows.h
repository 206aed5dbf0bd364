#pragma once

#include <QString>
#include <QStringList>

class QListWidget;

// The file name (tool tip) of every row, in list order.
QStringList fileNamesOf(const QListWidget *list);

// Makes the row of the file with this name current; false when there is none or it did not
// become current.
bool selectFile(QListWidget *list, const QString &fileName);
