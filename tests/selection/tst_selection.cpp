#include "activewindow.h"
#include "applicationidentity.h"
#include "mainwindow.h"

#include "fontlistwidget.h"
#include "quibron.h"
#include "sampleview.h"
#include "testfiles.h"

#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QListWidgetItem>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

QString fontPathOf(const QListWidgetItem *item)
{
    return item ? item->data(FontListWidget::FontPathRole).toString() : QString();
}

// The text that the error dialog shows now.
QString shownText(QErrorMessage *dialog)
{
    const QTextEdit *text = dialog->findChild<QTextEdit *>();
    return text ? text->toPlainText() : QString();
}

// How often the user has to press OK before the error dialog stays closed.
int pressesUntilClosed(QErrorMessage *dialog)
{
    int presses = 0;
    while (dialog->isVisible() && presses < 100) {
        dialog->accept();
        ++presses;
        QCoreApplication::processEvents();
    }
    return presses;
}

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startShowsFirstInstalledFont();
    void selectionMovesBetweenLists();
    void editingSampleTextShowsInstalledFont_data();
    void editingSampleTextShowsInstalledFont();
    void placeholderClearsViewAndKeepsFont();
    void errorShownInDialog();
    void errorShownAsTyped_data();
    void errorShownAsTyped();
    void distinctErrorsWaitTheirTurn();
    void repeatedPaintErrorShownOnce();
    void firstStartDefaults();
    void settingsWrittenOnClose_data();
    void settingsWrittenOnClose();

private:
    QTemporaryDir root;
    QString chosenFolder;
    QStringList installed;
    QStringList chosen;
};

void TestSelection::initTestCase()
{
    setApplicationIdentity();
    QVERIFY(root.isValid());

    // The same three font files under other names in each folder, so that every item has a
    // path of its own; the names give the lists' order.
    const QStringList sources = {QStringLiteral(QUIBRON_TEST_FONT_TTF),
                                 QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD),
                                 QStringLiteral(QUIBRON_TEST_FONT_PFB)};
    const QStringList suffixes = {QStringLiteral("ttf"), QStringLiteral("ttf"),
                                  QStringLiteral("pfb")};
    QDir folder(root.path());
    QVERIFY(folder.mkdir(QStringLiteral("Fonts")));
    QVERIFY(folder.mkdir(QStringLiteral("chosen")));
    QVERIFY(folder.mkdir(QStringLiteral("empty")));
    chosenFolder = root.filePath(QStringLiteral("chosen"));
    for (int i = 0; i < sources.size(); ++i) {
        installed.append(
            root.filePath(QStringLiteral("Fonts/installed%1.%2").arg(i).arg(suffixes[i])));
        chosen.append(root.filePath(QStringLiteral("chosen/chosen%1.%2").arg(i).arg(suffixes[i])));
        QVERIFY(QFile::copy(sources[i], installed.last()));
        QVERIFY(QFile::copy(sources[i], chosen.last()));
    }
}

void TestSelection::init()
{
    QSettings().clear();
    qputenv("SystemRoot", QFile::encodeName(root.path()));
}

void TestSelection::cleanup()
{
    qunsetenv("SystemRoot");
    QSettings().clear();
}

// The first installed font is drawn with the stored sample text before the window shows.
void TestSelection::startShowsFirstInstalledFont()
{
    QSettings().setValue(QStringLiteral("lastFolder"), chosenFolder);
    QSettings().setValue(QStringLiteral("sampleText"), QStringLiteral("Sample"));
    MainWindow window;
    Ui_MainWindow *ui = window.getUi();

    QCOMPARE(ui->listWidget->count(), 3);
    QCOMPARE(ui->customListWidget->count(), 3);
    QCOMPARE(ui->listWidget->currentRow(), 0);
    QCOMPARE(ui->textEdit->fontPath(), installed[0]);
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("Sample"));
}

// The list with the keyboard focus decides; the other list's current item loses its selection
// but stays current.
void TestSelection::selectionMovesBetweenLists()
{
    QSettings().setValue(QStringLiteral("lastFolder"), chosenFolder);
    QSettings().setValue(QStringLiteral("sampleText"), QStringLiteral("Sample"));
    MainWindow window;
    Ui_MainWindow *ui = window.getUi();
    QVERIFY(showActive(window));

    ui->customListWidget->setFocus();
    QVERIFY(ui->customListWidget->hasFocus());
    ui->customListWidget->setCurrentRow(1);
    QCOMPARE(ui->textEdit->fontPath(), chosen[1]);
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("Sample"));
    QCOMPARE(ui->listWidget->currentRow(), 0);
    QVERIFY(!ui->listWidget->currentItem()->isSelected());
    QVERIFY(ui->customListWidget->currentItem()->isSelected());

    ui->listWidget->setFocus();
    QVERIFY(ui->listWidget->hasFocus());
    ui->listWidget->setCurrentRow(2);
    QCOMPARE(ui->textEdit->fontPath(), installed[2]);
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("Sample"));
    QCOMPARE(ui->customListWidget->currentRow(), 1);
    QVERIFY(!ui->customListWidget->currentItem()->isSelected());
    QVERIFY(ui->listWidget->currentItem()->isSelected());
}

void TestSelection::editingSampleTextShowsInstalledFont_data()
{
    QTest::addColumn<int>("installedRow");
    QTest::addColumn<int>("shownRow");

    QTest::newRow("installed list without current row") << -1 << 0;
    QTest::newRow("first installed font current") << 0 << 0;
    QTest::newRow("third installed font current") << 2 << 2;
}

// While a font of the chosen folder is shown, typing switches to the installed list's font.
void TestSelection::editingSampleTextShowsInstalledFont()
{
    QFETCH(int, installedRow);
    QFETCH(int, shownRow);

    QSettings().setValue(QStringLiteral("lastFolder"), chosenFolder);
    QSettings().setValue(QStringLiteral("sampleText"), QStringLiteral("Sample"));
    MainWindow window;
    Ui_MainWindow *ui = window.getUi();
    QVERIFY(showActive(window));

    ui->customListWidget->setFocus();
    ui->customListWidget->setCurrentRow(1);
    ui->listWidget->setCurrentRow(installedRow);
    QCOMPARE(ui->listWidget->currentRow(), installedRow);
    QCOMPARE(ui->textEdit->fontPath(), chosen[1]);

    ui->sampleText->setFocus();
    QVERIFY(ui->sampleText->hasFocus());
    ui->sampleText->end(false);
    QTest::keyClicks(ui->sampleText, QStringLiteral("xy"));

    QCOMPARE(ui->listWidget->currentRow(), shownRow);
    QCOMPARE(ui->textEdit->fontPath(), installed[shownRow]);
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("Samplexy"));
    QCOMPARE(ui->customListWidget->currentRow(), 1);
    QVERIFY(!ui->customListWidget->currentItem()->isSelected());
}

// The entry of a folder without fonts carries no path: the view is emptied, its font kept.
void TestSelection::placeholderClearsViewAndKeepsFont()
{
    QSettings().setValue(QStringLiteral("lastFolder"), root.filePath(QStringLiteral("empty")));
    QSettings().setValue(QStringLiteral("sampleText"), QStringLiteral("Sample"));
    MainWindow window;
    Ui_MainWindow *ui = window.getUi();
    QCOMPARE(ui->customListWidget->count(), 1);
    QVERIFY(fontPathOf(ui->customListWidget->item(0)).isEmpty());
    QVERIFY(showActive(window));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("Sample"));

    ui->customListWidget->setFocus();
    ui->customListWidget->setCurrentRow(0);
    QCOMPARE(ui->customListWidget->currentRow(), 0);
    QCOMPARE(ui->textEdit->toPlainText(), QString());
    QCOMPARE(ui->textEdit->fontPath(), installed[0]);
}

void TestSelection::errorShownInDialog()
{
    MainWindow window;
    QVERIFY(showActive(window));
    auto *dialog = window.findChild<QErrorMessage *>();
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());

    window.error(QStringLiteral("The font could not be read"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(shownText(dialog), QStringLiteral("The font could not be read"));
    QCOMPARE(pressesUntilClosed(dialog), 1);
}

void TestSelection::errorShownAsTyped_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("markup in a file name")
        << QStringLiteral("Could n't install <b>x</b>.ttf font.");
    QTest::newRow("ampersand") << QStringLiteral("Could n't remove a&amp;b.ttf font.");
    QTest::newRow("empty name") << QStringLiteral(
        "Could n't install  font. No file name specified");
}

// File names reach the dialog as they are: no markup is interpreted, no space folded.
void TestSelection::errorShownAsTyped()
{
    QFETCH(QString, message);
    MainWindow window;
    QVERIFY(showActive(window));
    auto *dialog = window.findChild<QErrorMessage *>();
    QVERIFY(dialog);
    window.error(message);
    QVERIFY(dialog->isVisible());
    QCOMPARE(shownText(dialog), message);
}

// Different messages are all shown, one after the other, in the order they came.
void TestSelection::distinctErrorsWaitTheirTurn()
{
    MainWindow window;
    QVERIFY(showActive(window));
    auto *dialog = window.findChild<QErrorMessage *>();
    QVERIFY(dialog);

    window.error(QStringLiteral("first"));
    window.error(QStringLiteral("second"));
    window.error(QStringLiteral("first"));
    window.error(QStringLiteral("third"));
    window.error(QStringLiteral("second"));
    QStringList shown;
    while (dialog->isVisible() && shown.size() < 10) {
        shown.append(shownText(dialog));
        dialog->accept();
        QCoreApplication::processEvents();
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                 QStringLiteral("third")}));

    // Once dismissed, a message is shown again when it comes again.
    window.error(QStringLiteral("first"));
    QCOMPARE(shownText(dialog), QStringLiteral("first"));
}

// An installed font that GD cannot use fails at every paint of every chunk; the user is told
// once, not once per chunk and paint.
void TestSelection::repeatedPaintErrorShownOnce()
{
    QTemporaryDir brokenRoot;
    QVERIFY(brokenRoot.isValid());
    QVERIFY(QDir(brokenRoot.path()).mkdir(QStringLiteral("Fonts")));
    const QString noisePath = brokenRoot.filePath(QStringLiteral("Fonts/noise.ttf"));
    QRandomGenerator random(5);
    QVERIFY(writeFile(noisePath, randomBytes(4096, random)));
    qputenv("SystemRoot", QFile::encodeName(brokenRoot.path()));
    QSettings().setValue(QStringLiteral("sampleText"),
                         QStringLiteral("The quick brown fox jumps over dogs"));

    MainWindow window;
    Ui_MainWindow *ui = window.getUi();
    QCOMPARE(ui->textEdit->fontPath(), noisePath);
    QSignalSpy errors(ui->textEdit, &SampleView::error);
    QVERIFY(showActive(window));
    auto *dialog = window.findChild<QErrorMessage *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(!shownText(dialog).isEmpty());

    for (int paint = 0; paint < 20; ++paint)
        ui->textEdit->viewport()->repaint();
    QVERIFY(errors.count() >= 80);
    QCOMPARE(pressesUntilClosed(dialog), 1);
}

void TestSelection::firstStartDefaults()
{
    MainWindow window;
    Ui_MainWindow *ui = window.getUi();

    QCOMPARE(window.pos(), QPoint(200, 200));
    QCOMPARE(window.size(), window.minimumSize());
    QCOMPARE(window.size(), QSize(862, 533));
    QCOMPARE(ui->fontFolder->text(), QDir::currentPath());
    QCOMPARE(ui->sampleText->text(), QString());
    QCOMPARE(ui->textEdit->toPlainText(), QString());
}

void TestSelection::settingsWrittenOnClose_data()
{
    QTest::addColumn<bool>("byQuit");

    QTest::newRow("window closed") << false;
    QTest::newRow("File, Quit") << true;
}

// Nothing is stored while the window is open; closing stores the four values, and the next
// window starts from them.
void TestSelection::settingsWrittenOnClose()
{
    QFETCH(bool, byQuit);

    {
        MainWindow window;
        Ui_MainWindow *ui = window.getUi();
        QVERIFY(showActive(window));
        window.move(250, 260);
        window.resize(900, 640);
        ui->fontFolder->setText(chosenFolder);
        ui->sampleText->setText(QStringLiteral("Kept text"));
        QCoreApplication::processEvents();
        QCOMPARE(window.pos(), QPoint(250, 260));

        const QSettings before;
        for (const char *key : {"pos", "size", "lastFolder", "sampleText"})
            QVERIFY2(!before.contains(QLatin1String(key)), key);

        if (byQuit)
            ui->action_Quit->trigger();
        else
            QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }

    const QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("pos")).toPoint(), QPoint(250, 260));
    QCOMPARE(settings.value(QStringLiteral("size")).toSize(), QSize(900, 640));
    QCOMPARE(settings.value(QStringLiteral("lastFolder")).toString(), chosenFolder);
    QCOMPARE(settings.value(QStringLiteral("sampleText")).toString(), QStringLiteral("Kept text"));

    MainWindow next;
    Ui_MainWindow *ui = next.getUi();
    QCOMPARE(next.pos(), QPoint(250, 260));
    QCOMPARE(next.size(), QSize(900, 640));
    QCOMPARE(ui->fontFolder->text(), chosenFolder);
    QCOMPARE(fontPathOf(ui->customListWidget->item(2)), chosen[2]);
    QCOMPARE(ui->sampleText->text(), QStringLiteral("Kept text"));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("Kept text"));
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
