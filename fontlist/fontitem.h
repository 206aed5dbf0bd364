#pragma once

#include <QIcon>
#include <QListWidgetItem>
#include <QString>

// One listed font file: its text and icon, and its file's full path, whose last part is the
// item's tool tip. The path is kept once, so that a list of many thousand fonts holds neither a
// second string nor a second data entry per item for the file's name.
class FontItem : public QListWidgetItem
{
public:
    // nameStart: where the file's name begins in path.
    FontItem(const QIcon &icon, const QString &text, const QString &path, qsizetype nameStart);

    QVariant data(int role) const override;
    QListWidgetItem *clone() const override;

private:
    QString path;
    qsizetype nameStart;
};
