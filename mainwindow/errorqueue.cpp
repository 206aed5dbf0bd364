#include "mainwindow/errorqueue.h"

#include <QErrorMessage>
#include <QWidget>

ErrorQueue::ErrorQueue(QWidget *window) : QObject(window), dialog(new QErrorMessage(window))
{
    connect(dialog, &QDialog::finished, this, &ErrorQueue::showNext);
}

ErrorQueue::~ErrorQueue()
{
    delete dialog;
}

void ErrorQueue::show(const QString &message)
{
    // QErrorMessage would queue each repetition, and the user would dismiss one copy per paint.
    if (message == shown || waiting.contains(message))
        return;
    if (dialog->isVisible())
        waiting.append(message);
    else
        showNow(message);
}

void ErrorQueue::showNow(const QString &message)
{
    // The dialog reads its message as rich text: a file name holding "<" or "&", or a run of
    // spaces, must appear exactly as it is.
    dialog->showMessage(QStringLiteral("<p style=\"white-space:pre-wrap\">") +
                        message.toHtmlEscaped() + QStringLiteral("</p>"));
    // The dialog stays hidden for a message that the user chose not to see again.
    if (!dialog->isVisible())
        return;
    shown = message;
    // Without a window manager nothing hands a new window the keyboard: Return would not
    // reach OK.
    dialog->activateWindow();
}

void ErrorQueue::showNext()
{
    shown.clear();
    while (shown.isEmpty() && !waiting.isEmpty())
        showNow(waiting.takeFirst());
}
