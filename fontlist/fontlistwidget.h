#pragma once

#include <QListWidget>
#include <QString>

// A list of the font files found directly in one folder, each shown by its family and style.
class FontListWidget : public QListWidget
{
    Q_OBJECT

public:
    // Item data role that holds the full path of an item's font file.
    static constexpr int FontPathRole = Qt::UserRole + 1;

    explicit FontListWidget(QWidget *parent = nullptr);
    ~FontListWidget() override;

    // Replaces the whole list with the font files of the folder, in the folder's name order.
    void fill(const QString &folder);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void showPlaceholder();
};
