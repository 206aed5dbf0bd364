#include "core/application/applicationidentity.h"
#include "mainwindow/mainwindow.h"
#include "tests/support/activewindow.h"
#include "tests/support/fixtures.h"
#include "tests/support/mainwindowform.h"
#include "tests/support/testhome.h"
#include "tests/support/windowsteps.h"

#include "fontlist/fontlistwidget.h"
#include "sampleview/sampleview.h"
#include "tests/support/testfiles.h"
#include "tests/support/tracecapture.h"

#include <QApplication>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QFileInfo>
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

// Shows the window, active, and gives its error dialog; null when either fails.
QErrorMessage *showWithErrorDialog(MainWindow &window)
{
    return showActive(window) ? window.findChild<QErrorMessage *>() : nullptr;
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

// The trace lines of drawing one item's font.
QStringList drawLines(const QString &list, const QString &path)
{
    return {QStringLiteral("|: showAlphabet"),
            QStringLiteral("selectedFont-%1: %2").arg(list, path),
            QStringLiteral("selectedFont: ") + path};
}

// Why the window breaks its rule, empty when it keeps it: after every event exactly one item of
// the two lists is selected and the sample draws its font with the sample text, or none is and
// the sample draws no font.
QString brokenRule(MainWindow &window)
{
    const MainWindowForm ui(window);
    const QList<QListWidgetItem *> selected =
        ui.customListWidget->selectedItems() + ui.listWidget->selectedItems();
    const QString drawn = ui.textEdit->fontPath();
    if (selected.size() > 1)
        return QStringLiteral("%1 items selected").arg(selected.size());
    if (selected.isEmpty())
        return drawn.isEmpty() ? QString()
                               : QStringLiteral("nothing selected, %1 drawn").arg(drawn);
    const QString path = fontPathOf(selected.first());
    // An item without a font (the entry of a folder without fonts) leaves the view empty.
    if (path.isEmpty())
        return ui.textEdit->toPlainText().isEmpty()
                   ? QString()
                   : QStringLiteral("a text drawn for an item without a font");
    if (drawn != path)
        return QStringLiteral("%1 selected, %2 drawn").arg(path, drawn);
    if (ui.textEdit->toPlainText() != ui.sampleText->text())
        return QStringLiteral("the text drawn is not the sample text");
    return QString();
}

// The font that the trace names last as the drawn one; empty when it last drew none.
QString lastTracedFont(const QStringList &lines)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1String("selectedFont: ")))
            return line.section(QStringLiteral(": "), 1);
        if (line.startsWith(QLatin1String("selectedFont-")) && line.endsWith(QLatin1String(": ")))
            return QString();
    }
    return QStringLiteral("(none traced)");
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
    void drawnFontIsThePickedItem_data();
    void drawnFontIsThePickedItem();
    void typingWithNothingSelectedShowsFirstInstalledFont_data();
    void typingWithNothingSelectedShowsFirstInstalledFont();
    void everyWayKeepsTheRule_data();
    void everyWayKeepsTheRule();
    void errorDialogTakesTheKeyboard();
    void placeholderClearsViewAndKeepsFont();
    void errorShownInDialog();
    void errorShownAsTyped_data();
    void errorShownAsTyped();
    void distinctErrorsWaitTheirTurn();
    void repeatedPaintErrorShownOnce();
    void dismissedDrawingErrorStaysDismissed_data();
    void dismissedDrawingErrorStaysDismissed();
    void firstStartDefaults();
    void settingsWrittenOnClose_data();
    void settingsWrittenOnClose();

private:
    std::unique_ptr<MainWindow> openWithSample() const;

    QTemporaryDir root;
    QString notInstalledFolder;
    QStringList installed;
    QStringList notInstalled;
};

void TestSelection::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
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
    QVERIFY(folder.mkdir(QStringLiteral("notinstalled")));
    QVERIFY(folder.mkdir(QStringLiteral("empty")));
    QVERIFY(folder.mkdir(QStringLiteral("other")));
    notInstalledFolder = root.filePath(QStringLiteral("notinstalled"));
    for (int i = 0; i < sources.size(); ++i) {
        installed.append(
            root.filePath(QStringLiteral("Fonts/installed%1.%2").arg(i).arg(suffixes[i])));
        notInstalled.append(root.filePath(
            QStringLiteral("notinstalled/notinstalled%1.%2").arg(i).arg(suffixes[i])));
        QVERIFY(QFile::copy(sources[i], installed.last()));
        QVERIFY(QFile::copy(sources[i], notInstalled.last()));
        QVERIFY(QFile::copy(
            sources[i], root.filePath(QStringLiteral("other/other%1.%2").arg(i).arg(suffixes[i]))));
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

// A main window on the test's not-installed folder, with the sample text "Sample".
std::unique_ptr<MainWindow> TestSelection::openWithSample() const
{
    QSettings().setValue(QStringLiteral("lastFolder"), notInstalledFolder);
    QSettings().setValue(QStringLiteral("sampleText"), QStringLiteral("Sample"));
    return std::make_unique<MainWindow>();
}

// The first installed font is drawn with the stored sample text before the window shows.
void TestSelection::startShowsFirstInstalledFont()
{
    const std::unique_ptr<MainWindow> window = openWithSample();
    const MainWindowForm ui(*window);

    QCOMPARE(ui.listWidget->count(), 3);
    QCOMPARE(ui.customListWidget->count(), 3);
    QCOMPARE(ui.listWidget->currentRow(), 0);
    QCOMPARE(ui.textEdit->fontPath(), installed[0]);
    QCOMPARE(ui.textEdit->toPlainText(), QStringLiteral("Sample"));
}

void TestSelection::drawnFontIsThePickedItem_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("step");
    // The list and row of the font drawn and highlighted after the step: "installed 2".
    QTest::addColumn<QString>("shown");
    // The other list's current row, which keeps its place and loses its highlight.
    QTest::addColumn<int>("otherRow");
    QTest::addColumn<int>("draws");

    const auto row = [](const char *name, const QStringList &before, const char *step,
                        const char *shown, int otherRow, int draws) {
        QTest::newRow(name) << before << QString::fromLatin1(step) << QString::fromLatin1(shown)
                            << otherRow << draws;
    };
    // Both lists have a current item, the not-installed list's unselected, the installed list's
    // drawn; and the other way round.
    const QStringList installedPicked = {QStringLiteral("click not-installed 1"),
                                         QStringLiteral("click installed 2")};
    const QStringList notInstalledPicked = {QStringLiteral("click installed 2"),
                                            QStringLiteral("click not-installed 1")};
    const QStringList notInstalledClicked = {QStringLiteral("click not-installed 1")};
    const auto then = [](QStringList steps, const char *step) {
        return steps << QString::fromLatin1(step);
    };

    // The installed list's first row is current from the start.
    row("mouse: a row of the not-installed list", {}, "click not-installed 1", "not-installed 1", 0,
        1);
    row("mouse: a row of the installed list after one of the not-installed list",
        notInstalledClicked, "click installed 2", "installed 2", 1, 1);
    row("mouse: the not-installed list's current row again", installedPicked,
        "click not-installed 1", "not-installed 1", 2, 1);
    row("mouse: the installed list's current row again", notInstalledPicked, "click installed 2",
        "installed 2", 1, 1);
    row("mouse: the installed list's first row, current since the start", notInstalledClicked,
        "click installed 0", "installed 0", 1, 1);
    // The focus moves first; the old current item must not be drawn on the way.
    row("mouse: another row of the list not in use", installedPicked, "click not-installed 2",
        "not-installed 2", 2, 1);
    row("mouse: below the rows of the list not in use", installedPicked, "click not-installed free",
        "not-installed 1", 2, 1);
    row("mouse: the drawn row again", notInstalledClicked, "click not-installed 1",
        "not-installed 1", 0, 0);
    row("Alt+I: to the not-installed list's current row", installedPicked, "alt+i",
        "not-installed 1", 2, 1);
    row("Alt+I: to the not-installed list, no row current yet", {}, "alt+i", "not-installed 0", 0,
        1);
    row("Tab: into the not-installed list", then(installedPicked, "focus fontFolderButton"), "tab",
        "not-installed 1", 2, 1);
    row("Backtab: into the not-installed list", then(installedPicked, "focus sampleText"),
        "backtab", "not-installed 1", 2, 1);
    row("Tab: into the installed list", then(notInstalledPicked, "focus textEdit"), "tab",
        "installed 2", 1, 1);
    row("Backtab: into the installed list", then(notInstalledPicked, "focus fontFolder"), "backtab",
        "installed 2", 1, 1);
    row("keyboard: Down in the not-installed list", then(installedPicked, "alt+i"), "down",
        "not-installed 2", 2, 1);
    row("typing: a not-installed font in view", notInstalledClicked, "type", "not-installed 1", 0,
        1);
    row("typing: an installed font in view", installedPicked, "type", "installed 2", 1, 1);
    // Whatever moves the focus into a list, the program too, turns to it.
    row("program: focus to the not-installed list", installedPicked, "focus customListWidget",
        "not-installed 1", 2, 1);
    // The list with the keyboard focus decides which list's current row is drawn.
    const QStringList notInstalledFocused = {QStringLiteral("focus customListWidget")};
    row("program: a row made current in the focused not-installed list", notInstalledFocused,
        "current not-installed 1", "not-installed 1", 0, 1);
    row("program: a row made current in the focused installed list",
        then(then(notInstalledFocused, "current not-installed 1"), "focus listWidget"),
        "current installed 2", "installed 2", 1, 1);
}

// The font in view is always the highlighted current item of the list the user turned to last,
// drawn once per pick with the lines of showAlphabet; typing then redraws that same font. The
// other list's current item loses its highlight but stays current.
void TestSelection::drawnFontIsThePickedItem()
{
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(QString, shown);
    QFETCH(int, otherRow);
    QFETCH(int, draws);

    const std::unique_ptr<MainWindow> window = openWithSample();
    const MainWindowForm ui(*window);
    QVERIFY(showActive(*window));
    for (const QString &earlier : before)
        QVERIFY2(playStep(*window, earlier), qPrintable(earlier));

    const bool inNotInstalledList = shown.startsWith(QLatin1String("not-installed "));
    const int row = shown.section(QLatin1Char(' '), 1).toInt();
    FontListWidget *list = inNotInstalledList ? ui.customListWidget : ui.listWidget;
    FontListWidget *other = inNotInstalledList ? ui.listWidget : ui.customListWidget;
    const QString label = list->objectName();
    const QString path = (inNotInstalledList ? notInstalled : installed).at(row);

    for (const QString &now : {step, QStringLiteral("type")}) {
        QStringList lines;
        {
            const TraceCapture trace(QStringLiteral("showalphabet,selectedfont"));
            QVERIFY2(playStep(*window, now), qPrintable(now));
            lines = trace.lines();
        }
        QStringList expected;
        const int times = now == step ? draws : 1;
        for (int i = 0; i < times; ++i)
            expected << drawLines(label, path);
        QVERIFY2(
            lines == expected,
            qPrintable(
                QStringLiteral("after \"%1\": %2").arg(now, lines.join(QStringLiteral(" / ")))));
        QCOMPARE(list->currentRow(), row);
        QVERIFY(list->currentItem()->isSelected());
        QCOMPARE(other->currentRow(), otherRow);
        QVERIFY(!other->currentItem() || !other->currentItem()->isSelected());
        QCOMPARE(ui.textEdit->fontPath(), path);
        QCOMPARE(ui.textEdit->toPlainText(), ui.sampleText->text());
    }
}

void TestSelection::typingWithNothingSelectedShowsFirstInstalledFont_data()
{
    QTest::addColumn<int>("installedRow");
    QTest::addColumn<int>("draws");

    // Making row 0 current draws it, and the typing draws it once more.
    QTest::newRow("installed list without current row") << -1 << 2;
    QTest::newRow("first installed font current") << 0 << 1;
    // The current row that nobody sees highlighted is no pick of the user's.
    QTest::newRow("third installed font current, not highlighted") << 2 << 2;
}

// With no highlighted item in either list, typing draws the installed list's first font and
// highlights it.
void TestSelection::typingWithNothingSelectedShowsFirstInstalledFont()
{
    QFETCH(int, installedRow);
    QFETCH(int, draws);

    const std::unique_ptr<MainWindow> window = openWithSample();
    const MainWindowForm ui(*window);
    QVERIFY(showActive(*window));
    ui.customListWidget->setCurrentRow(1);
    ui.listWidget->setCurrentRow(installedRow);
    ui.customListWidget->clearSelection();
    ui.listWidget->clearSelection();

    ui.sampleText->setFocus();
    ui.sampleText->end(false);
    QStringList lines;
    {
        const TraceCapture trace(QStringLiteral("showalphabet,selectedfont"));
        QTest::keyClicks(ui.sampleText, QStringLiteral("x"));
        lines = trace.lines();
    }

    const int shownRow = 0;
    QStringList expected;
    for (int i = 0; i < draws; ++i)
        expected << drawLines(QStringLiteral("listWidget"), installed[shownRow]);
    QCOMPARE(lines, expected);
    QCOMPARE(ui.listWidget->currentRow(), shownRow);
    QCOMPARE(ui.textEdit->fontPath(), installed[shownRow]);
    QCOMPARE(ui.textEdit->toPlainText(), QStringLiteral("Samplex"));
    QCOMPARE(ui.customListWidget->currentRow(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(brokenRule(*window), QString());
}

void TestSelection::everyWayKeepsTheRule_data()
{
    QTest::addColumn<bool>("activeFirst");
    QTest::addColumn<int>("installedFonts");
    QTest::addColumn<QStringList>("steps");
    // The font drawn and selected at the end, relative to the installed fonts' Windows folder
    // ("Fonts/...") or to the folders of the test; empty for none.
    QTest::addColumn<QString>("shown");

    QTest::newRow("first click of a window that is not active yet")
        << false << 3
        << QStringList{QStringLiteral("click not-installed 1"), QStringLiteral("type")}
        << QStringLiteral("notinstalled/notinstalled1.ttf");
    const QString choose = QStringLiteral("choose ") + root.filePath(QStringLiteral("other"));
    const QStringList pickedInBoth = {QStringLiteral("click not-installed 1"),
                                      QStringLiteral("click installed 2")};
    QTest::newRow("folder chosen after a pick in each list: its first font")
        << true << 3 << (QStringList(pickedInBoth) << choose) << QStringLiteral("other/other0.ttf");
    QTest::newRow("typing after a folder was chosen")
        << true << 3 << (QStringList(pickedInBoth) << choose << QStringLiteral("type"))
        << QStringLiteral("other/other0.ttf");
    QTest::newRow("press below the installed fonts: their current one")
        << true << 3
        << QStringList{QStringLiteral("click not-installed 1"),
                       QStringLiteral("click installed free")}
        << QStringLiteral("Fonts/installed0.ttf");
    QTest::newRow("press below the not-installed list's fonts: its current one")
        << true << 3 << (QStringList(pickedInBoth) << QStringLiteral("click not-installed free"))
        << QStringLiteral("notinstalled/notinstalled1.ttf");
    QTest::newRow("shown font removed: the next row")
        << true << 3 << QStringList{QStringLiteral("click installed 1"), QStringLiteral("remove")}
        << QStringLiteral("Fonts/installed2.pfb");
    QTest::newRow("shown font of the last row removed: the row above")
        << true << 3 << QStringList{QStringLiteral("click installed 2"), QStringLiteral("remove")}
        << QStringLiteral("Fonts/installed1.ttf");
    QTest::newRow("last installed font removed while shown: no font")
        << true << 1 << QStringList{QStringLiteral("click installed 0"), QStringLiteral("remove")}
        << QString();
}

// Whatever Qt does with the rows and the selection on its way, once a step is handled exactly
// one item is highlighted and its font drawn, or none is and no font is drawn; the trace names
// that font last.
void TestSelection::everyWayKeepsTheRule()
{
    QFETCH(bool, activeFirst);
    QFETCH(int, installedFonts);
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);

    // Installed fonts of the case's own, since a case may remove them.
    QTemporaryDir windows;
    QVERIFY(windows.isValid());
    QVERIFY(QDir(windows.path()).mkdir(QStringLiteral("Fonts")));
    for (int i = 0; i < installedFonts; ++i)
        QVERIFY(QFile::copy(installed[i], windows.filePath(QStringLiteral("Fonts/") +
                                                           QFileInfo(installed[i]).fileName())));
    qputenv("SystemRoot", QFile::encodeName(windows.path()));
    const QString expected = shown.isEmpty()                             ? QString()
                             : shown.startsWith(QLatin1String("Fonts/")) ? windows.filePath(shown)
                                                                         : root.filePath(shown);

    const std::unique_ptr<MainWindow> window = openWithSample();
    const MainWindowForm ui(*window);
    QVERIFY(showActive(*window));
    // Another window has the keyboard, as a fresh window has not yet where nothing activates it.
    QWidget elsewhere;
    if (!activeFirst)
        QVERIFY(showActive(elsewhere));

    QStringList lines;
    {
        const TraceCapture trace(QStringLiteral("selectedfont"));
        for (const QString &step : steps) {
            QVERIFY2(playStep(*window, step), qPrintable(step));
            QVERIFY2(brokenRule(*window).isEmpty(),
                     qPrintable(QStringLiteral("after \"%1\": %2").arg(step, brokenRule(*window))));
        }
        lines = trace.lines();
    }
    QCOMPARE(ui.textEdit->fontPath(), expected);
    QCOMPARE(lastTracedFont(lines), expected);
    if (expected.isEmpty()) {
        QVERIFY(ui.customListWidget->selectedItems().isEmpty());
        QVERIFY(ui.listWidget->selectedItems().isEmpty());
        // No message for a font that the user no longer sees.
        const TraceCapture errors(QStringLiteral("error()"));
        ui.textEdit->viewport()->repaint();
        QCOMPARE(errors.lines(), QStringList());
    }
}

// Without a window manager nothing would hand the dialog the keyboard; Return closes it.
void TestSelection::errorDialogTakesTheKeyboard()
{
    MainWindow window;
    QErrorMessage *dialog = showWithErrorDialog(window);
    QVERIFY(dialog);
    window.error(QStringLiteral("The font could not be read"));
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!dialog->isVisible());
}

// The entry of a folder without fonts carries no path: the view is emptied, its font kept.
void TestSelection::placeholderClearsViewAndKeepsFont()
{
    QSettings().setValue(QStringLiteral("lastFolder"), root.filePath(QStringLiteral("empty")));
    QSettings().setValue(QStringLiteral("sampleText"), QStringLiteral("Sample"));
    MainWindow window;
    const MainWindowForm ui(window);
    QCOMPARE(ui.customListWidget->count(), 1);
    QVERIFY(fontPathOf(ui.customListWidget->item(0)).isEmpty());
    QVERIFY(showActive(window));
    QCOMPARE(ui.textEdit->toPlainText(), QStringLiteral("Sample"));

    ui.customListWidget->setFocus();
    ui.customListWidget->setCurrentRow(0);
    QCOMPARE(ui.customListWidget->currentRow(), 0);
    QCOMPARE(ui.textEdit->toPlainText(), QString());
    QCOMPARE(ui.textEdit->fontPath(), installed[0]);
}

void TestSelection::errorShownInDialog()
{
    MainWindow window;
    QErrorMessage *dialog = showWithErrorDialog(window);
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
    QErrorMessage *dialog = showWithErrorDialog(window);
    QVERIFY(dialog);
    window.error(message);
    QVERIFY(dialog->isVisible());
    QCOMPARE(shownText(dialog), message);
}

// Different messages are all shown, one after the other, in the order they came.
void TestSelection::distinctErrorsWaitTheirTurn()
{
    MainWindow window;
    QErrorMessage *dialog = showWithErrorDialog(window);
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
    const MainWindowForm ui(window);
    QCOMPARE(ui.textEdit->fontPath(), noisePath);
    QSignalSpy errors(ui.textEdit, &SampleView::error);
    QErrorMessage *dialog = showWithErrorDialog(window);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(!shownText(dialog).isEmpty());

    for (int paint = 0; paint < 20; ++paint)
        ui.textEdit->viewport()->repaint();
    QVERIFY(errors.count() >= 80);
    QCOMPARE(pressesUntilClosed(dialog), 1);
}

void TestSelection::dismissedDrawingErrorStaysDismissed_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("shownAgain");

    QTest::newRow("window painted again") << QStringList() << false;
    QTest::newRow("the same font clicked again")
        << QStringList{QStringLiteral("click installed 0")} << false;
    QTest::newRow("sample text changed") << QStringList{QStringLiteral("type")} << true;
    QTest::newRow("another font picked, then this one")
        << QStringList{QStringLiteral("click installed 1"), QStringLiteral("click installed 0")}
        << true;
}

// OK on the error dialog gives the window back its focus, and the window paints the sample
// again, which fails again: the message comes back only for a drawing the user has not seen
// fail, and every failure is still traced.
void TestSelection::dismissedDrawingErrorStaysDismissed()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, shownAgain);

    QTemporaryDir brokenRoot;
    QVERIFY(brokenRoot.isValid());
    QVERIFY(QDir(brokenRoot.path()).mkdir(QStringLiteral("Fonts")));
    QRandomGenerator random(7);
    QVERIFY(writeFile(brokenRoot.filePath(QStringLiteral("Fonts/a-noise.ttf")),
                      randomBytes(4096, random)));
    QVERIFY(QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF),
                        brokenRoot.filePath(QStringLiteral("Fonts/b-good.ttf"))));
    qputenv("SystemRoot", QFile::encodeName(brokenRoot.path()));
    QSettings().setValue(QStringLiteral("sampleText"), QStringLiteral("Sample"));

    MainWindow window;
    const MainWindowForm ui(window);
    QErrorMessage *dialog = showWithErrorDialog(window);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    const QString message = shownText(dialog);
    QVERIFY(!message.isEmpty());
    dialog->accept();
    QCoreApplication::processEvents();
    QVERIFY(!dialog->isVisible());

    QStringList traced;
    {
        const TraceCapture errors(QStringLiteral("error(): "));
        QVERIFY(showActive(window));
        for (const QString &step : steps)
            QVERIFY2(playStep(window, step), qPrintable(step));
        ui.textEdit->viewport()->repaint();
        QCoreApplication::processEvents();
        traced = errors.lines();
    }
    QVERIFY(traced.contains(QStringLiteral("error(): ") + message));
    QCOMPARE(dialog->isVisible(), shownAgain);
    if (shownAgain) {
        QCOMPARE(shownText(dialog), message);
        QCOMPARE(pressesUntilClosed(dialog), 1);
    }
}

void TestSelection::firstStartDefaults()
{
    MainWindow window;
    const MainWindowForm ui(window);

    QCOMPARE(window.pos(), QPoint(200, 200));
    QCOMPARE(window.size(), window.minimumSize());
    QCOMPARE(window.size(), QSize(862, 533));
    QCOMPARE(ui.fontFolder->text(), QDir::currentPath());
    QCOMPARE(ui.sampleText->text(), QString());
    QCOMPARE(ui.textEdit->toPlainText(), QString());
}

void TestSelection::settingsWrittenOnClose_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("window closed") << QStringLiteral("close");
    QTest::newRow("File, Quit") << QStringLiteral("menu");
    QTest::newRow("Ctrl+Q") << QStringLiteral("key");
}

// Nothing is stored while the window is open; closing stores the four values, and the next
// window starts from them.
void TestSelection::settingsWrittenOnClose()
{
    QFETCH(QString, how);

    {
        MainWindow window;
        const MainWindowForm ui(window);
        QVERIFY(showActive(window));
        window.move(250, 260);
        window.resize(900, 640);
        ui.fontFolder->setText(notInstalledFolder);
        ui.sampleText->setText(QStringLiteral("Kept text"));
        QCoreApplication::processEvents();
        QCOMPARE(window.pos(), QPoint(250, 260));

        const QSettings before;
        for (const char *key : {"pos", "size", "lastFolder", "sampleText"})
            QVERIFY2(!before.contains(QLatin1String(key)), key);

        if (how == QLatin1String("menu"))
            ui.action_Quit->trigger();
        else if (how == QLatin1String("key"))
            QTest::keyClick(ui.sampleText, Qt::Key_Q, Qt::ControlModifier);
        else
            QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }

    const QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("pos")).toPoint(), QPoint(250, 260));
    QCOMPARE(settings.value(QStringLiteral("size")).toSize(), QSize(900, 640));
    QCOMPARE(settings.value(QStringLiteral("lastFolder")).toString(), notInstalledFolder);
    QCOMPARE(settings.value(QStringLiteral("sampleText")).toString(), QStringLiteral("Kept text"));

    MainWindow next;
    const MainWindowForm ui(next);
    QCOMPARE(next.pos(), QPoint(250, 260));
    QCOMPARE(next.size(), QSize(900, 640));
    QCOMPARE(ui.fontFolder->text(), notInstalledFolder);
    QCOMPARE(fontPathOf(ui.customListWidget->item(2)), notInstalled[2]);
    QCOMPARE(ui.sampleText->text(), QStringLiteral("Kept text"));
    QCOMPARE(ui.textEdit->toPlainText(), QStringLiteral("Kept text"));
}

QUIBRON_TEST_MAIN(TestSelection)
#include "tst_selection.moc"
