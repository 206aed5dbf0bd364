/*
 * Polls every 10 ms for the dialog, because a modal dialog holds up its caller in a nested event
 * loop; acceptWith or cancel must therefore be called before the dialog opens.
 */
#include "tests/support/folderdialogdriver.h"

#include <QApplication>
#include <QFileDialog>

FolderDialogDriver::FolderDialogDriver()
{
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] { answer(); });
}

void FolderDialogDriver::acceptWith(const QString &folder)
{
    chosen = folder;
    accepting = true;
    timer.start();
}

void FolderDialogDriver::cancel()
{
    accepting = false;
    timer.start();
}

void FolderDialogDriver::answer()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    timer.stop();
    opened = true;
    startDirectory = dialog->directory().absolutePath();
    foldersOnly = dialog->fileMode() == QFileDialog::Directory &&
                  dialog->testOption(QFileDialog::ShowDirsOnly);
    if (accepting) {
        dialog->setDirectory(chosen);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own checks.
        static_cast<QDialog *>(dialog)->accept();
    } else {
        dialog->reject();
    }
    // Still visible means the answer was not taken; without this reject the modal loop would go
    // on.
    if (dialog->isVisible()) {
        refused = true;
        dialog->reject();
    }
}
