#pragma once

#include <QString>
#include <QTimer>

// Answers the modal folder dialog as soon as it is open, the way a user would: moves it to a
// folder and accepts it, or cancels it. Notes how the dialog was set up when it opened.
class FolderDialogDriver
{
public:
    FolderDialogDriver();

    void acceptWith(const QString &folder);
    void cancel();

    bool opened = false;
    // Set when the dialog would not take the answer and had to be cancelled.
    bool refused = false;
    QString startDirectory;
    bool foldersOnly = false;

private:
    void answer();

    QTimer timer;
    QString chosen;
    bool accepting = false;
};
