#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QErrorMessage;
class QWidget;

// The window's one error dialog, showing one message at a time: a message already shown or
// waiting is not queued again, so that the user never dismisses the same text twice in a row.
class ErrorQueue : public QObject
{
    Q_OBJECT

public:
    explicit ErrorQueue(QWidget *window);
    ~ErrorQueue() override;

    void show(const QString &message);

private:
    void showNow(const QString &message);
    void showNext();

    QErrorMessage *dialog;
    // The message that the dialog shows now (empty when hidden) and those waiting behind it.
    QString shown;
    QStringList waiting;
};
