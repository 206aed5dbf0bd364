/*
 * Checks which folders the main window lists fonts from: the system font folder, the one
 * remembered in the settings, and the one chosen in the folder dialog. A window test first lays
 * out font files, settings and, where needed, SystemRoot, then constructs MainWindow, which reads
 * them as it starts, and compares list rows, line edit and settings. Environment, settings and the
 * user's font folder outlive a single test, so init() puts all three back to nothing before the
 * next one. Tests that open the dialog arm a FolderDialogDriver first, as the opening call returns
 * only once the dialog has been answered.
 */
#include "core/application/applicationidentity.h"
#include "mainwindow/mainwindow.h"
#include "tests/support/formchild.h"
#include "tests/support/fixtures.h"
#include "tests/support/folderdialogdriver.h"
#include "tests/support/testhome.h"

#include "core/fonts/systemfontfolder.h"
#include "core/fonts/toolkitfontfolders.h"
#include "fontlist/fontlistwidget.h"
#include "tests/support/tracecapture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Holds the folder that was listed last, whichever list showed it. It is a different setting from
// plain "lastFolder", which start-up reads for the line edit and the custom list.
const QString lastFolderKey = QStringLiteral("FileSelector/LastFolder");
const QString placeholderText = QStringLiteral("Fonts not found..");
// Where environment names are case-sensitive these are three separate variables, so clearing one
// of them leaves the others set.
const char *const systemRootNames[] = {"SystemRoot", "SYSTEMROOT", "systemroot"};

void unsetSystemRoot()
{
    for (const char *name : systemRootNames)
        qunsetenv(name);
}

// The user's own font folder, which stands in for the system font folder without SystemRoot.
QString userFontFolder()
{
    // init() and cleanup() delete this folder with everything in it, so the generic data location
    // must already point into a home that belongs to the tests.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fonts");
}

// Picks the font format by the suffix: "c.pfb" becomes a copy of the Type 1 font, any other name a
// copy of the TrueType one. QFile::copy neither overwrites nor creates folders, so the result is
// false for a name already there or a missing folder.
bool copyFont(const QString &folder, const QString &name)
{
    const bool type1 = name.endsWith(QLatin1String(".pfb"));
    return QFile::copy(type1 ? QStringLiteral(QUIBRON_TEST_FONT_PFB)
                             : QStringLiteral(QUIBRON_TEST_FONT_TTF),
                       folder + QLatin1Char('/') + name);
}

// A scratch folder holding copies of real font files under the given names.
class FontCopiesFolder
{
public:
    // With a subfolder the fonts lie one level down: "Fonts" gives path() as root() + "/Fonts",
    // the layout that a SystemRoot folder needs. Without one, path() and root() are the same. A
    // constructor cannot report failure, so tests check isValid() before they rely on the files.
    explicit FontCopiesFolder(const QStringList &names = {}, const QString &subfolder = QString())
        : folder(subfolder.isEmpty() ? dir.path() : dir.path() + QLatin1Char('/') + subfolder)
    {
        // mkpath also succeeds for a folder that already exists, which covers the case without a
        // subfolder.
        valid = dir.isValid() && QDir().mkpath(folder);
        for (const QString &name : names)
            valid = valid && copyFont(folder, name);
    }

    bool isValid() const { return valid; }
    QString path() const { return folder; }
    QString root() const { return dir.path(); }

private:
    // Must stay declared before folder, whose initialiser reads dir.path(): members are
    // initialised in the order of declaration. Its destructor deletes the copies, so the object
    // has to outlive the window that lists them.
    QTemporaryDir dir;
    QString folder;
    bool valid = false;
};

// Each row as its file name and full path, the two values that the other operations read back.
QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        rows << item->toolTip() + QStringLiteral(" at ") +
                    item->data(FontListWidget::FontPathRole).toString();
    }
    return rows;
}

// Builds the strings that rowsOf() should give, such as "a.ttf at /tmp/x/a.ttf". The comparison is
// by position, so names must come in the order in which the list shows them.
QStringList expectedRows(const QString &folder, const QStringList &names)
{
    QStringList rows;
    for (const QString &name : names)
        rows << name + QStringLiteral(" at ") +
                    QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
    return rows;
}

// Collects the item pointers themselves, so that comparing two results tells whether the list
// still holds the same objects, which equal texts could not show.
QList<const QListWidgetItem *> itemsOf(const QListWidget *list)
{
    QList<const QListWidgetItem *> items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i);
    return items;
}

// Presses the folder button, which opens the dialog while the mouse button is down.
void pressFolderButton(MainWindow &window)
{
    // The press does not return until the dialog has closed, so a driver must be armed beforehand.
    // The release then leaves the button up for a second press in the same test.
    QToolButton *button = formChild<QToolButton>(&window, "fontFolderButton");
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
}

} // namespace

class TestFontFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void systemFontFolderFromSystemRoot_data();
    void systemFontFolderFromSystemRoot();
    void systemFontFolderWithoutSystemRoot();
    void toolkitFontFoldersLeaveOut_data();
    void toolkitFontFoldersLeaveOut();
    void startUpListsRememberedAndSystemFolders_data();
    void startUpListsRememberedAndSystemFolders();
    void refillInstalledListShowsCurrentContent();

    void choosingFolderFillsListAndLineEdit_data();
    void choosingFolderFillsListAndLineEdit();
    void cancellingLeavesEverythingAsItWas();
    void dialogStartsInLineEditFolder();
    void choosingSameFolderAgainRereadsIt();
};

// Runs once, before the first init(): a default-constructed QSettings finds its store through the
// application's identity, which therefore has to be in place before init() clears it.
void TestFontFolders::initTestCase()
{
    setApplicationIdentity();
    QUIBRON_REQUIRE_FONT_FILES();
}

void TestFontFolders::init()
{
    QSettings().clear();
    unsetSystemRoot();
    // Asks the code under test itself, after the three known spellings are gone. An entry left
    // over would come ahead of those the tests add and change the expected folder.
    QVERIFY2(SystemFontFolder::systemRootEntries(QProcess::systemEnvironment()).isEmpty(),
             "the test's environment names a Windows folder");
    // removeRecursively() also returns true when the folder does not exist, so a failure here
    // means that old fonts are still there.
    QVERIFY(QDir(userFontFolder()).removeRecursively());
}

// Runs after a failed test too, so neither a SystemRoot set with qputenv nor fonts copied into the
// user's folder stay behind after the last test.
void TestFontFolders::cleanup()
{
    unsetSystemRoot();
    QDir(userFontFolder()).removeRecursively();
}

void TestFontFolders::systemFontFolderFromSystemRoot_data()
{
    // Environment entries, added in this order.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    // Only "/Fonts" is appended, with a forward slash; the backslashes of the value stay as they
    // are.
    QTest::newRow("usual entry") << QStringList{"SystemRoot"} << QStringList{"C:\\WINDOWS"}
                                 << "C:\\WINDOWS/Fonts";
    QTest::newRow("upper-case name")
        << QStringList{"SYSTEMROOT"} << QStringList{"C:\\WINDOWS"} << "C:\\WINDOWS/Fonts";
    QTest::newRow("lower-case name")
        << QStringList{"systemroot"} << QStringList{"D:\\Win"} << "D:\\Win/Fonts";
    QTest::newRow("first of two") << QStringList{"SystemRoot", "SYSTEMROOT"}
                                  << QStringList{"C:\\First", "D:\\Second"} << "C:\\First/Fonts";
    QTest::newRow("first of two, other way round")
        << QStringList{"SYSTEMROOT", "SystemRoot"} << QStringList{"D:\\Second", "C:\\First"}
        << "D:\\Second/Fonts";
    // Whitespace is trimmed at both ends and inner runs shrink to one space, as
    // QString::simplified() does: three spaces in "C:\\My   Windows" become one.
    QTest::newRow("inner run of spaces")
        << QStringList{"SystemRoot"} << QStringList{"C:\\My   Windows"} << "C:\\My Windows/Fonts";
    QTest::newRow("surrounding whitespace")
        << QStringList{"SystemRoot"} << QStringList{"  C:\\WINDOWS\t"} << "C:\\WINDOWS/Fonts";
}

void TestFontFolders::systemFontFolderFromSystemRoot()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);

    // The entries follow the rest of the process's environment, as a variable set last does.
    QStringList entries;
    for (qsizetype i = 0; i < names.size(); ++i)
        entries << names.at(i) + QLatin1Char('=') + values.at(i);
    // The environment is passed as an argument, so the process's own stays unset. As init() found
    // no entry in it, the result must be exactly the added ones, in their order.
    const QStringList environment = QProcess::systemEnvironment() + entries;
    QCOMPARE(SystemFontFolder::systemRootEntries(environment), entries);

    QString folder;
    QStringList lines;
    {
        // The inner block ends the capture before the comparisons start.
        const TraceCapture capture;
        folder = MainWindow::systemFontFolder(environment);
        lines = capture.lines();
    }

    QCOMPARE(folder, expected);
    QStringList expectedLines;
    // Entries are traced with their index and unaltered, even those that lose to the first: "first
    // of two" gives line [0] with C:\First and line [1] with D:\Second. Whitespace that the folder
    // loses is still in the trace.
    for (qsizetype i = 0; i < entries.size(); ++i)
        expectedLines << QStringLiteral("env,installFont()[%1]: ").arg(i) + entries.at(i);
    QCOMPARE(lines, expectedLines);
}

void TestFontFolders::systemFontFolderWithoutSystemRoot()
{
    QString folder;
    QStringList lines;
    {
        const TraceCapture capture;
        folder = MainWindow::systemFontFolder(QProcess::systemEnvironment());
        lines = capture.lines();
    }

    // Where fontconfig looks for the user's fonts.
    QCOMPARE(folder, userFontFolder());
    QCOMPARE(folder, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/fonts"));
    // With no entry there is still one line, without an index and with nothing after the colon.
    QCOMPARE(lines, QStringList(QStringLiteral("env,installFont(): ")));
}

// Qt Test calls this before init(), so the rows only name folders and create none.
void TestFontFolders::toolkitFontFoldersLeaveOut_data()
{
    // What is left out, and a folder of fontconfig's own configuration that must then be gone
    // from it, or kept in it.
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QString>("kept");

    const QString system = QStringLiteral("/usr/share/fonts");
    QTest::newRow("the user's font folder") << userFontFolder() << userFontFolder() << system;
    // fontconfig reads a folder with everything inside it: the font folder stays, and the folder
    // inside it is rejected by name.
    QTest::newRow("a folder inside a font folder")
        << system + QStringLiteral("/truetype") << QString() << system;
    QTest::newRow("a folder that holds a font folder")
        << QStringLiteral("/usr/share") << system << userFontFolder();
    // Shares its first characters with /usr/share/fonts but lies neither inside nor above it, so
    // comparing plain string prefixes would drop the wrong folder.
    QTest::newRow("a folder of no font folder's")
        << QStringLiteral("/usr/share/fontsx") << QString() << system;
}

// Qt's font database reads fontconfig's configuration, which the viewer sets before it starts:
// the system's own, less every folder that would make fontconfig read the installed fonts.
void TestFontFolders::toolkitFontFoldersLeaveOut()
{
    QFETCH(QString, leftOut);
    QFETCH(QString, gone);
    QFETCH(QString, kept);

    const QStringList before = ToolkitFontFolders::configuredFolders();
    if (before.isEmpty())
        QSKIP("no fontconfig");
    if (!before.contains(QStringLiteral("/usr/share/fonts")) || !before.contains(userFontFolder()))
        QSKIP("this system's fontconfig configuration names other font folders");
    // Set up before the change because a failing QVERIFY returns at once; leaving out nothing
    // gives later tests the full configuration again.
    const auto restore = qScopeGuard([] { ToolkitFontFolders::leaveOut({}); });
    QVERIFY(ToolkitFontFolders::leaveOut({leftOut}));
    const QStringList after = ToolkitFontFolders::configuredFolders();
    // An empty "gone" means that no configured folder has to disappear.
    if (!gone.isEmpty())
        QVERIFY2(!after.contains(gone), qPrintable(after.join(QLatin1Char(' '))));
    QVERIFY2(after.contains(kept), qPrintable(after.join(QLatin1Char(' '))));
}

void TestFontFolders::startUpListsRememberedAndSystemFolders_data()
{
    QTest::addColumn<bool>("systemRoot");
    QTest::newRow("SystemRoot set") << true;
    QTest::newRow("no SystemRoot") << false;
}

void TestFontFolders::startUpListsRememberedAndSystemFolders()
{
    QFETCH(bool, systemRoot);

    const FontCopiesFolder remembered({QStringLiteral("c.pfb"), QStringLiteral("d.ttf")});
    QVERIFY(remembered.isValid());
    const FontCopiesFolder windows({QStringLiteral("a.ttf")}, QStringLiteral("Fonts"));
    QVERIFY(windows.isValid());
    QString systemFolder = userFontFolder();
    if (systemRoot) {
        // Has to precede the window's construction, which fills the installed list. cleanup()
        // takes the variable away again.
        QVERIFY(qputenv("SystemRoot", QFile::encodeName(windows.root())));
        systemFolder = windows.root() + QStringLiteral("/Fonts");
    } else {
        QVERIFY(QDir().mkpath(systemFolder));
        QVERIFY(copyFont(systemFolder, QStringLiteral("a.ttf")));
    }
    QSettings().setValue(QStringLiteral("lastFolder"), remembered.path());

    MainWindow window;
    QLineEdit *fontFolder = formChild<QLineEdit>(&window, "fontFolder");
    FontListWidget *customListWidget = formChild<FontListWidget>(&window, "customListWidget");
    FontListWidget *listWidget = formChild<FontListWidget>(&window, "listWidget");

    QCOMPARE(fontFolder->text(), remembered.path());
    QCOMPARE(rowsOf(customListWidget),
             expectedRows(remembered.path(), {QStringLiteral("c.pfb"), QStringLiteral("d.ttf")}));
    QCOMPARE(rowsOf(listWidget), expectedRows(systemFolder, {QStringLiteral("a.ttf")}));
    // Start-up selects the first installed font and nothing in the custom list, whereas
    // refillInstalledList() leaves the installed list without a current item.
    QCOMPARE(listWidget->currentRow(), 0);
    QCOMPARE(customListWidget->currentItem(), nullptr);
    // The installed list is filled last.
    QCOMPARE(QSettings().value(lastFolderKey).toString(), systemFolder);
}

void TestFontFolders::refillInstalledListShowsCurrentContent()
{
    const FontCopiesFolder windows({QStringLiteral("a.ttf")}, QStringLiteral("Fonts"));
    QVERIFY(windows.isValid());
    QVERIFY(qputenv("SystemRoot", QFile::encodeName(windows.root())));

    MainWindow window;
    FontListWidget *listWidget = formChild<FontListWidget>(&window, "listWidget");
    FontListWidget *customListWidget = formChild<FontListWidget>(&window, "customListWidget");
    QCOMPARE(rowsOf(listWidget), expectedRows(windows.path(), {QStringLiteral("a.ttf")}));

    QVERIFY(copyFont(windows.path(), QStringLiteral("b.pfb")));
    QVERIFY(QFile::remove(windows.path() + QStringLiteral("/a.ttf")));
    QVERIFY(copyFont(windows.path(), QStringLiteral("c.ttf")));
    // Fills the other list from a different folder in between, so the last check looks for the
    // folder that the refill itself recorded.
    customListWidget->fill(windows.root());
    window.refillInstalledList();

    QCOMPARE(rowsOf(listWidget),
             expectedRows(windows.path(), {QStringLiteral("b.pfb"), QStringLiteral("c.ttf")}));
    QCOMPARE(listWidget->currentItem(), nullptr);
    QCOMPARE(QSettings().value(lastFolderKey).toString(), windows.path());
}

void TestFontFolders::choosingFolderFillsListAndLineEdit_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QStringList>("fonts");

    QTest::newRow("folder with fonts") << "fonts" << QStringList{"c.pfb", "d.ttf"};
    // Unlike the value of SystemRoot, a chosen path keeps its double space; shortened, it would
    // name a folder that does not exist.
    QTest::newRow("two spaces in the name") << "my  fonts" << QStringList{"c.pfb"};
    QTest::newRow("folder without fonts") << "nothing" << QStringList();
}

void TestFontFolders::choosingFolderFillsListAndLineEdit()
{
    QFETCH(QString, subfolder);
    QFETCH(QStringList, fonts);

    const FontCopiesFolder start({QStringLiteral("a.ttf")});
    QVERIFY(start.isValid());
    const FontCopiesFolder chosen(fonts, subfolder);
    QVERIFY(chosen.isValid());
    QSettings().setValue(QStringLiteral("lastFolder"), start.path());

    MainWindow window;
    QLineEdit *fontFolder = formChild<QLineEdit>(&window, "fontFolder");
    FontListWidget *customListWidget = formChild<FontListWidget>(&window, "customListWidget");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    FolderDialogDriver driver;
    driver.acceptWith(chosen.path());
    pressFolderButton(window);

    QVERIFY(driver.opened);
    QVERIFY(!driver.refused);
    QVERIFY(driver.foldersOnly);
    QCOMPARE(fontFolder->text(), chosen.path());
    // An empty folder still gives one row, the placeholder, which is no font and so is compared by
    // its text.
    if (fonts.isEmpty()) {
        QCOMPARE(customListWidget->count(), 1);
        QCOMPARE(customListWidget->item(0)->text(), placeholderText);
    } else {
        QCOMPARE(rowsOf(customListWidget), expectedRows(chosen.path(), fonts));
    }
    QCOMPARE(QSettings().value(lastFolderKey).toString(), chosen.path());
    // The line edit reaches "lastFolder" only when the window closes.
    QCOMPARE(QSettings().value(QStringLiteral("lastFolder")).toString(), start.path());
}

void TestFontFolders::cancellingLeavesEverythingAsItWas()
{
    const FontCopiesFolder start({QStringLiteral("a.ttf")});
    QVERIFY(start.isValid());
    const FontCopiesFolder chosen({QStringLiteral("c.pfb")});
    QVERIFY(chosen.isValid());
    QSettings().setValue(QStringLiteral("lastFolder"), start.path());

    MainWindow window;
    FontListWidget *customListWidget = formChild<FontListWidget>(&window, "customListWidget");
    QLineEdit *fontFolder = formChild<QLineEdit>(&window, "fontFolder");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A failing check in here returns from the lambda only, so the caller has to ask
    // currentTestFailed() after each call. It runs twice: on the state after start-up, and after a
    // folder was really chosen.
    const auto cancelAndCompare = [&](const QString &expectedFolder) {
        const QList<const QListWidgetItem *> items = itemsOf(customListWidget);
        const QString lastFolder = QSettings().value(lastFolderKey).toString();
        FolderDialogDriver driver;
        driver.cancel();
        pressFolderButton(window);
        QVERIFY(driver.opened);
        // The very same items: the list was not filled again.
        QCOMPARE(itemsOf(customListWidget), items);
        QCOMPARE(fontFolder->text(), expectedFolder);
        QCOMPARE(QSettings().value(lastFolderKey).toString(), lastFolder);
    };

    cancelAndCompare(start.path());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rowsOf(customListWidget), expectedRows(start.path(), {QStringLiteral("a.ttf")}));

    FolderDialogDriver driver;
    driver.acceptWith(chosen.path());
    pressFolderButton(window);
    QVERIFY(!driver.refused);
    cancelAndCompare(chosen.path());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rowsOf(customListWidget), expectedRows(chosen.path(), {QStringLiteral("c.pfb")}));
    QCOMPARE(QSettings().value(lastFolderKey).toString(), chosen.path());
}

void TestFontFolders::dialogStartsInLineEditFolder()
{
    const FontCopiesFolder remembered;
    const FontCopiesFolder typed;
    QVERIFY(remembered.isValid());
    QVERIFY(typed.isValid());
    QSettings().setValue(QStringLiteral("lastFolder"), remembered.path());

    MainWindow window;
    // The user may have typed into the line edit; the dialog follows its text.
    formChild<QLineEdit>(&window, "fontFolder")->setText(typed.path());

    FolderDialogDriver driver;
    driver.cancel();
    // Calls the slot directly instead of pressing the button, so the window need not be shown.
    window.openFontFolder();

    QVERIFY(driver.opened);
    QCOMPARE(driver.startDirectory, QDir(typed.path()).absolutePath());
    QVERIFY(driver.foldersOnly);
}

void TestFontFolders::choosingSameFolderAgainRereadsIt()
{
    const FontCopiesFolder start({QStringLiteral("a.ttf")});
    QVERIFY(start.isValid());
    QSettings().setValue(QStringLiteral("lastFolder"), start.path());

    MainWindow window;
    QLineEdit *fontFolder = formChild<QLineEdit>(&window, "fontFolder");
    FontListWidget *customListWidget = formChild<FontListWidget>(&window, "customListWidget");
    // Copied after the window has listed the folder, so b.pfb can only appear if the folder is
    // read again. The line edit's text stays the same here, so a refill that waited for it to
    // change would not happen.
    QVERIFY(copyFont(start.path(), QStringLiteral("b.pfb")));

    FolderDialogDriver driver;
    driver.acceptWith(start.path());
    window.openFontFolder();

    QVERIFY(!driver.refused);
    QCOMPARE(fontFolder->text(), start.path());
    QCOMPARE(rowsOf(customListWidget),
             expectedRows(start.path(), {QStringLiteral("a.ttf"), QStringLiteral("b.pfb")}));
}

// The tests construct widgets, which need a QApplication, so the guiless main would not do here.
QUIBRON_TEST_MAIN(TestFontFolders)
#include "tst_fontfolders.moc"
