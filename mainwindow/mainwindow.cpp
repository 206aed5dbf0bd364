#include "mainwindow.h"

#include "about.h"
#include "fontlistwidget.h"
#include "quibron.h"
#include "sampleview.h"
#include "systemfontfolder.h"
#include "trace.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSettings>

namespace {

// The areas where the screens show windows, without the panels and docks.
QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas.append(screen->availableGeometry());
    return areas;
}

QString fontPathOf(const QListWidgetItem *item)
{
    return item ? item->data(FontListWidget::FontPathRole).toString() : QString();
}

QString fileNameOf(const QListWidgetItem *item)
{
    return item ? item->data(Qt::ToolTipRole).toString() : QString();
}

void unselectCurrent(FontListWidget *list)
{
    if (QListWidgetItem *item = list->currentItem())
        item->setSelected(false);
}

} // namespace

MainWindow::MainWindow() : QMainWindow(nullptr)
{
    ui.setupUi(this);
    setWindowIcon(QIcon(imageDir + QStringLiteral("/logo32.png")));
    ui.fontFolderButton->setIcon(QIcon(imageDir + QStringLiteral("/fileopen.png")));

    // Restoring the settings and filling the lists happen before any connection exists, so
    // that none of them runs a slot.
    readSettings();
    ui.customListWidget->fill(ui.fontFolder->text());
    refillInstalledList();

    connect(ui.action_Quit, &QAction::triggered, this, &QWidget::close);
    connect(ui.action_About, &QAction::triggered, this, &MainWindow::about);
    connect(ui.listWidget, &QListWidget::currentRowChanged, this, &MainWindow::showAlphabet);
    connect(ui.customListWidget, &QListWidget::currentRowChanged, this, &MainWindow::showAlphabet);
    connect(ui.fontFolderButton, &QToolButton::pressed, this, &MainWindow::openFontFolder);
    connect(ui.sampleText, &QLineEdit::textChanged, this, &MainWindow::showSampleText);
    connect(ui.textEdit, &SampleView::error, this, &MainWindow::error);

    // Created before the first sample is shown, since that sample may already fail.
    errorMessage = new QErrorMessage(this);
    // The window queues the messages itself, so that a repeated one can be left out.
    connect(errorMessage, &QDialog::finished, this, &MainWindow::showNextError);
    ui.listWidget->setCurrentRow(0);
    ui.menubar->setPalette(palette());
}

MainWindow::~MainWindow()
{
    delete errorMessage;
}

Ui_MainWindow *MainWindow::getUi()
{
    return &ui;
}

void MainWindow::showAlphabet(int /*currentRow*/)
{
    trace(QStringLiteral("|"), "showAlphabet", QStringLiteral("N"));
    ui.textEdit->clear();

    // The list with the keyboard focus is the one the user works in; otherwise (typing the
    // sample text, start-up) the installed list decides.
    QString path;
    if (ui.customListWidget->hasFocus()) {
        unselectCurrent(ui.listWidget);
        path = fontPathOf(ui.customListWidget->currentItem());
        trace(QStringLiteral("selectedFont-customListWidget"), path, QStringLiteral("N"));
    } else {
        unselectCurrent(ui.customListWidget);
        path = fontPathOf(ui.listWidget->currentItem());
        trace(QStringLiteral("selectedFont-listWidget"), path, QStringLiteral("N"));
    }
    if (path.isEmpty())
        return;

    ui.textEdit->setFontPath(path);
    trace(QStringLiteral("selectedFont"), path, QStringLiteral("N"));
    const QString text = ui.sampleText->text();
    ui.textEdit->setPlainText(text.isEmpty() ? defaultSampleText : text);
}

void MainWindow::showSampleText(const QString & /*sampleText*/)
{
    if (ui.listWidget->currentRow() <= 0)
        ui.listWidget->setCurrentRow(0);
    showAlphabet(0);
}

void MainWindow::openFontFolder()
{
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setPalette(palette());
    dialog.setDirectory(ui.fontFolder->text());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);

    const QStringList choices =
        dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    // The dialog's path is taken as it stands: folder names may hold runs of spaces.
    const QString folder = choices.isEmpty() ? QString() : choices.first();
    if (folder.trimmed().isEmpty())
        return;
    ui.customListWidget->fill(folder);
    ui.fontFolder->setText(folder);
}

void MainWindow::error(const QString &message)
{
    trace(QStringLiteral("error()"), message, QStringLiteral("N"));
    // A font that cannot be drawn fails again at every paint; QErrorMessage would queue each
    // repetition, and the user would have to dismiss one copy per paint.
    if (message == shownError || waitingErrors.contains(message))
        return;
    if (errorMessage->isVisible())
        waitingErrors.append(message);
    else
        showError(message);
}

void MainWindow::showError(const QString &message)
{
    // The dialog reads its message as rich text: a file name holding "<" or "&", or a run of
    // spaces, must appear exactly as it is.
    errorMessage->showMessage(QStringLiteral("<p style=\"white-space:pre-wrap\">") +
                              message.toHtmlEscaped() + QStringLiteral("</p>"));
    // The dialog stays hidden for a message that the user chose not to see again.
    if (errorMessage->isVisible())
        shownError = message;
}

void MainWindow::showNextError()
{
    shownError.clear();
    while (shownError.isEmpty() && !waitingErrors.isEmpty())
        showError(waitingErrors.takeFirst());
}

void MainWindow::about()
{
    About dialog(this, Qt::Dialog);
    dialog.setFixedSize(dialog.width(), dialog.height());
    dialog.getUi()->versionTitle->setText(tr("Version: ") + productVersion);
    dialog.getUi()->textEdit->setPlainText(
        tr("Any comments, feedbacks are welcome!\n\nPlease visit us at %1").arg(productWebAddress));
    dialog.exec();
}

void MainWindow::installFont()
{
    trace(QStringLiteral("|"), "installFont()", QStringLiteral("R"));
    const QListWidgetItem *item = ui.customListWidget->currentItem();
    if (!item)
        return;

    const QString fileName = fileNameOf(item);
    const QString folder = systemFontFolder();
    const QString source = fontPathOf(item);
    const QString destination = QDir::toNativeSeparators(folder + QLatin1Char('/') + fileName);

    // A pipe or a device under a font's name would hold the copy for good (a pipe waits for a
    // writer) or feed it without end. A folder fails in the copy itself.
    const QFileInfo sourceInfo(source);
    if (sourceInfo.exists() && !sourceInfo.isFile() && !sourceInfo.isDir()) {
        error(tr("Could n't install %1 font. %2").arg(fileName, tr("It is not a regular file.")));
        return;
    }

    // The user's own font folder may not exist yet on a fresh account; the Windows font
    // folder always does and is never created here.
    if (SystemFontFolder::systemRootEntries(QProcess::systemEnvironment()).isEmpty())
        QDir().mkpath(folder);

    QFile file(source);
    if (file.copy(destination)) {
        refillInstalledList();
        return;
    }
    // Both placeholders are filled at once, so that a "%1" inside a file name stays as it is.
    error(tr("Could n't install %1 font. %2").arg(fileName, file.errorString()));
}

void MainWindow::removeFont()
{
    trace(QStringLiteral("|"), "removeFont()", QStringLiteral("N"));
    const QListWidgetItem *item = ui.listWidget->currentItem();
    if (!item)
        return;

    const QString fileName = fileNameOf(item);
    const QString folder = systemFontFolder();
    const QString path = fontPathOf(item);
    const int row = ui.listWidget->currentRow();
    trace(QStringLiteral("systemFontFolder,removeFont()"), folder, QStringLiteral("N"));
    trace(QStringLiteral("sourceFile,removeFont()"), path, QStringLiteral("R"));

    QFile file(path);
    if (file.remove()) {
        delete ui.listWidget->takeItem(row);
        return;
    }
    error(tr("Could n't remove %1 font. %2").arg(fileName, file.errorString()));
}

QString MainWindow::systemFontFolder() const
{
    return SystemFontFolder::fromEnvironment(QProcess::systemEnvironment());
}

void MainWindow::refillInstalledList()
{
    ui.listWidget->fill(systemFontFolder());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    writeSettings();
    event->accept();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // The entry follows the keyboard focus, which a right click on a list has just moved there.
    QMenu menu;
    if (ui.listWidget->hasFocus()) {
        QAction *remove = menu.addAction(tr("Remove"));
        connect(remove, &QAction::triggered, this, &MainWindow::removeFont);
    } else if (ui.customListWidget->hasFocus()) {
        QAction *install = menu.addAction(tr("Install"));
        connect(install, &QAction::triggered, this, &MainWindow::installFont);
    }
    menu.exec(event->globalPos());
}

void MainWindow::readSettings()
{
    QSettings settings;
    const QPoint defaultPos(200, 200);
    const QPoint pos = settings.value(QStringLiteral("pos"), defaultPos).toPoint();
    const QSize size = settings.value(QStringLiteral("size"), QSize(400, 400)).toSize();
    ui.fontFolder->setText(
        settings.value(QStringLiteral("lastFolder"), QDir::currentPath()).toString());
    ui.sampleText->setText(
        settings.value(QStringLiteral("sampleText"), defaultSampleText).toString());
    resize(size);
    // A place that no screen shows any more (a monitor unplugged since the last run) would keep
    // the window out of the user's reach.
    move(WindowPlacement::isReachable(pos, width(), availableScreenAreas()) ? pos : defaultPos);
}

void MainWindow::writeSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("lastFolder"), ui.fontFolder->text());
    settings.setValue(QStringLiteral("sampleText"), ui.sampleText->text());
}
