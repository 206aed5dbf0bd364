#include "mainwindow/mainwindow.h"

#include "about/about.h"
#include "core/application/applicationsettings.h"
#include "core/application/product.h"
#include "core/application/version.h"
#include "core/application/windowplacement.h"
#include "core/files/fontinstaller.h"
#include "core/fonts/systemfontfolder.h"
#include "fontlist/fontlistwidget.h"
#include "images/imagedir.h"
#include "mainwindow/errorqueue.h"
#include "mainwindow/selectionkeeper.h"
#include "sampleview/sampleview.h"
#include "trace/settingsstoreguard.h"
#include "trace/trace.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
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

MainWindow::MainWindow() : QMainWindow(nullptr), ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    // The logo, and the application icon at the icon theme's other sizes, so that a task bar or a
    // window switcher shows a drawing of the size it needs rather than the logo scaled.
    QIcon icon(imageDir + QStringLiteral("/logo32.png"));
    for (const int size : {16, 22, 24, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(productId));
    setWindowIcon(icon);
    ui->fontFolderButton->setIcon(QIcon(imageDir + QStringLiteral("/fileopen.png")));
    // The desktop's Quit key; Windows' key scheme (Qt's offscreen platform's too) has none, and
    // Ctrl+Q is the one users know from elsewhere.
    const QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    ui->action_Quit->setShortcuts(
        quitKeys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quitKeys);

    // Screen readers would otherwise call the button nothing and the not-installed list "Installed
    // Fonts", after the label whose mnemonic leads there.
    ui->fontFolderButton->setAccessibleName(tr("Choose folder"));
    ui->fontFolderButton->setAccessibleDescription(
        tr("Chooses the folder of the not-installed fonts"));
    ui->customListWidget->setAccessibleName(tr("Not installed fonts"));
    ui->customListWidget->setAccessibleDescription(
        tr("The fonts of the chosen folder; the context menu installs the current one"));
    ui->listWidget->setAccessibleName(tr("Installed fonts"));
    ui->listWidget->setAccessibleDescription(
        tr("The fonts of your font folder; the context menu removes the current one"));
    ui->textEdit->setAccessibleName(tr("Sample"));
    ui->textEdit->setAccessibleDescription(tr("The sample text drawn in the selected font"));

    // Restoring the settings and filling the lists happen before any connection exists, so
    // that none of them runs a slot.
    readSettings();
    ui->customListWidget->fill(ui->fontFolder->text());
    refillInstalledList();

    connect(ui->action_Quit, &QAction::triggered, this, &QWidget::close);
    connect(ui->action_About, &QAction::triggered, this, &MainWindow::about);
    connect(ui->listWidget, &QListWidget::currentRowChanged, this, &MainWindow::showAlphabet);
    connect(ui->customListWidget, &QListWidget::currentRowChanged, this, &MainWindow::showAlphabet);
    connect(ui->fontFolderButton, &QToolButton::pressed, this, &MainWindow::openFontFolder);
    connect(ui->sampleText, &QLineEdit::textChanged, this, &MainWindow::showSampleText);
    // Every failure of the sample view is traced; the view says which ones the user has not
    // been told of yet.
    errors = new ErrorQueue(this);
    connect(ui->textEdit, &SampleView::error, this, &MainWindow::traceError);
    connect(ui->textEdit, &SampleView::newFailure, errors, &ErrorQueue::show);
    // What Qt selects on its own, and what no row signal tells (a click on a list's current
    // item, a press on its empty part, the focus entering a list, a removal), the keeper brings
    // together with the sample.
    keeper = new SelectionKeeper(ui->customListWidget, ui->listWidget, this);
    connect(keeper, &SelectionKeeper::fontToShow, this, &MainWindow::showFontOf);

    ui->listWidget->setCurrentRow(0);
    ui->menubar->setPalette(palette());
}

MainWindow::~MainWindow()
{
    // The keeper watches the lists, which go before the window's own children do.
    delete keeper;
}

void MainWindow::showAlphabet(int /*currentRow*/)
{
    showFontOf(keeper->listToShow());
}

void MainWindow::showFontOf(FontListWidget *list)
{
    showFontWithText(list, ui->sampleText->text());
}

void MainWindow::showFontWithText(FontListWidget *list, const QString &sampleText)
{
    trace(QStringLiteral("|"), "showAlphabet", QStringLiteral("N"));

    QString path;
    if (list == ui->customListWidget) {
        unselectCurrent(ui->listWidget);
        path = fontPathOf(ui->customListWidget->currentItem());
        trace(QStringLiteral("selectedFont-customListWidget"), path, QStringLiteral("N"));
    } else {
        unselectCurrent(ui->customListWidget);
        path = fontPathOf(ui->listWidget->currentItem());
        trace(QStringLiteral("selectedFont-listWidget"), path, QStringLiteral("N"));
    }
    if (!path.isEmpty())
        trace(QStringLiteral("selectedFont"), path, QStringLiteral("N"));
    ui->textEdit->clear();
    // A font that the user can no longer see picked would fail at the next paint: the file of a
    // removed font is gone.
    if (!list->currentItem())
        ui->textEdit->setFontPath(QString());
    if (path.isEmpty())
        return;
    ui->textEdit->setFontPath(path);
    ui->textEdit->setPlainText(sampleText.isEmpty() ? defaultSampleText : sampleText);
}

void MainWindow::showSampleText(const QString &sampleText)
{
    // Typing redraws the font in view, from whichever list it was picked in.
    if (FontListWidget *list = keeper->listInView()) {
        showFontWithText(list, sampleText);
        return;
    }
    // Nothing is shown: the installed list's first font is, highlighted.
    if (ui->listWidget->count() == 0)
        return;
    if (ui->listWidget->currentRow() != 0)
        ui->listWidget->setCurrentRow(0);
    ui->listWidget->currentItem()->setSelected(true);
    showFontWithText(keeper->listToShow(), sampleText);
}

void MainWindow::openFontFolder()
{
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setPalette(palette());
    dialog.setDirectory(ui->fontFolder->text());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);

    const QStringList choices =
        dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    // The dialog's path is taken as it stands: folder names may hold runs of spaces.
    const QString folder = choices.isEmpty() ? QString() : choices.first();
    if (folder.trimmed().isEmpty())
        return;
    ui->customListWidget->fill(folder);
    ui->fontFolder->setText(folder);
    // The user has turned to the new folder: its first font is the one in view, and the
    // keyboard is in its list.
    keeper->turnTo(ui->customListWidget);
}

void MainWindow::error(const QString &message)
{
    traceError(message);
    errors->show(message);
}

void MainWindow::traceError(const QString &message)
{
    trace(QStringLiteral("error()"), message, QStringLiteral("N"));
}

void MainWindow::about()
{
    About dialog(this, Qt::Dialog);
    // A window does not take its parent's palette; on a dark desktop the dialog would show the
    // desktop's colours beside the window's light ones.
    dialog.setPalette(palette());
    dialog.setFixedSize(dialog.width(), dialog.height());
    dialog.setVersionText(tr("Version: ") + productVersion);
    dialog.setFeedbackText(
        tr("Any comments, feedbacks are welcome!\n\nPlease visit us at %1").arg(productWebAddress));
    dialog.exec();
}

void MainWindow::installFont()
{
    trace(QStringLiteral("|"), "installFont()", QStringLiteral("R"));
    const QListWidgetItem *item = ui->customListWidget->currentItem();
    if (!item)
        return;

    const QString fileName = fileNameOf(item);
    const QString folder = systemFontFolder();
    // The user's own font folder may not exist yet on a fresh account; the Windows font
    // folder always does and is never created here.
    const bool makeFolder =
        SystemFontFolder::systemRootEntries(QProcess::systemEnvironment()).isEmpty();
    if (const auto failure = FontInstaller::install(fontPathOf(item), fileName, folder, makeFolder))
        error(*failure);
    else
        refillInstalledList();
}

void MainWindow::removeFont()
{
    trace(QStringLiteral("|"), "removeFont()", QStringLiteral("N"));
    const QListWidgetItem *item = ui->listWidget->currentItem();
    if (!item)
        return;

    const QString fileName = fileNameOf(item);
    const QString folder = systemFontFolder();
    const QString path = fontPathOf(item);
    const int row = ui->listWidget->currentRow();
    trace(QStringLiteral("systemFontFolder,removeFont()"), folder, QStringLiteral("N"));
    trace(QStringLiteral("sourceFile,removeFont()"), path, QStringLiteral("R"));

    if (const auto failure = FontInstaller::remove(path, fileName))
        error(*failure);
    else
        delete ui->listWidget->takeItem(row);
}

QString MainWindow::systemFontFolder() const
{
    return systemFontFolder(QProcess::systemEnvironment());
}

QString MainWindow::systemFontFolder(const QStringList &environment)
{
    // Traced under the same label whichever operation asked.
    trace(QStringLiteral("env,installFont()"), SystemFontFolder::systemRootEntries(environment),
          QStringLiteral("N"));
    return SystemFontFolder::fromEnvironment(environment);
}

void MainWindow::refillInstalledList()
{
    ui->listWidget->fill(systemFontFolder());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    writeSettings();
    event->accept();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click or the Menu key on a list has turned to it already: the entry acts on the
    // font highlighted there, and on nothing when none is (an empty list).
    QMenu menu;
    if (FontListWidget *list = keeper->listActedOn()) {
        const bool installed = list == ui->listWidget;
        QAction *entry = menu.addAction(installed ? tr("Remove") : tr("Install"));
        connect(entry, &QAction::triggered, this,
                installed ? &MainWindow::removeFont : &MainWindow::installFont);
        const QListWidgetItem *item = list->currentItem();
        entry->setEnabled(item && item->isSelected());
    }
    menu.exec(event->globalPos());
}

void MainWindow::readSettings()
{
    // A store that is not a regular file is not read: the defaults apply.
    ApplicationSettings stored;
    if (SettingsStoreGuard::usable(QStringLiteral("readSettings")))
        stored = ApplicationSettings::read(QSettings());
    const QPoint pos = stored.pos;
    const QSize size = stored.size;
    ui->fontFolder->setText(stored.lastFolder);
    ui->sampleText->setText(stored.sampleText);
    resize(size);
    // A place that no screen shows any more (a monitor unplugged since the last run) would keep
    // the window out of the user's reach.
    move(WindowPlacement::isReachable(pos, width(), availableScreenAreas())
             ? pos
             : ApplicationSettings::defaultPos);
}

void MainWindow::writeSettings()
{
    ApplicationSettings shown;
    shown.pos = pos();
    shown.size = size();
    shown.lastFolder = ui->fontFolder->text();
    shown.sampleText = ui->sampleText->text();
    const QVariantMap values = shown.values();
    if (!SettingsStoreGuard::writable(QStringLiteral("writeSettings"), values))
        return;
    QSettings settings;
    ApplicationSettings::write(settings, values);
}
