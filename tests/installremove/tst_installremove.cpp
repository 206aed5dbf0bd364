/*
 * Runs the install and remove slots of a MainWindow against folders prepared through
 * InstallFixture, then checks the files on disk, both list widgets, the trace log and the error
 * dialog. A test first lays out font files, then opens the window so that the lists pick them up,
 * makes a row current, and starts its TraceCapture just before the slot runs, so that the log
 * begins with that call. The failure tests take snapshots beforehand, expect them unchanged, and
 * repeat the failing file operation with a QFile of their own to learn the error text that the
 * message must end with.
 */
#include "core/application/applicationidentity.h"
#include "fontlist/fontlistwidget.h"
#include "mainwindow/mainwindow.h"
#include "sampleview/sampleview.h"
#include "tests/support/fixturefonts.h"
#include "tests/support/fixtures.h"
#include "tests/support/installfixture.h"
#include "tests/support/listrows.h"
#include "tests/support/testfiles.h"
#include "tests/support/testhome.h"
#include "tests/support/tracecapture.h"

#include <QApplication>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Collects item pointers rather than texts, so that comparing two results tells kept items from a
// list refilled with the same names. The list still owns the items: a pointer to a removed row
// must not be dereferenced, only left out or compared.
QList<QListWidgetItem *> itemsOf(const FontListWidget *list)
{
    QList<QListWidgetItem *> items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row);
    return items;
}

// A table of two rows, "install" and "remove", with the column install and a text column.
void addInstallAndRemoveRows(const char *column, const QString &install, const QString &remove)
{
    // The values streamed into a row must follow the order of these columns, and a test fetches
    // the second one under the name passed in column.
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>(column);

    QTest::newRow("install") << true << install;
    QTest::newRow("remove") << false << remove;
}

// What the window's context menu runs: Install for the not-installed list, Remove for the
// installed one.
void runSlot(MainWindow &window, bool install)
{
    // The slots are called directly, so no context menu has to open and wait for a click.
    if (install)
        window.installFont();
    else
        window.removeFont();
}

} // namespace

// QTest runs the private slots as tests, feeding a slot with the rows of the slot of the same name
// plus _data. Each test builds an InstallFixture and window of its own, so the tests do not depend
// on their order.
class TestInstallRemove : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void installCopiesFontAndRefillsInstalledList();
    void installFailureChangesNothing_data();
    void installFailureChangesNothing();
    void installIntoMissingFontFolder_data();
    void installIntoMissingFontFolder();
    void removeTakesOutCurrentRowOnly_data();
    void removeTakesOutCurrentRowOnly();
    void removeFailureKeepsItem_data();
    void removeFailureKeepsItem();
    void removeDeletesOnlyTheFileOfItsItem();
    void placeholderGivesMessageWithEmptyName_data();
    void placeholderGivesMessageWithEmptyName();
    void noCurrentItemDoesNothing_data();
    void noCurrentItemDoesNothing();
};

void TestInstallRemove::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    // A QSettings made without arguments takes its place from the application's organisation and
    // name, so the identity is set before init() clears anything.
    setApplicationIdentity();
}

void TestInstallRemove::init()
{
    // Runs before each row of a table as well, so a value that one window stored does not reach
    // the next.
    QSettings().clear();
}

void TestInstallRemove::installCopiesFontAndRefillsInstalledList()
{
    InstallFixture f;
    // The first list of names goes to the font folder, the second to the source folder. The name
    // b.ttf sorts between a.ttf and c.pfb, so the order check below would notice a row merely
    // appended at the end.
    QVERIFY(copyFixtureFonts(f, {QStringLiteral("a.ttf"), QStringLiteral("c.pfb")},
                             {QStringLiteral("b.ttf"), QStringLiteral("z.pfb")}));
    MainWindow &window = f.open(f.source());
    QVERIFY(selectFile(f.customListWidget(), QStringLiteral("b.ttf")));

    const TraceCapture log(TraceCapture::Log);
    window.installFont();

    QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf"), QStringLiteral("b.ttf"),
                                                QStringLiteral("c.pfb")}));
    QCOMPARE(readFile(f.font(QStringLiteral("b.ttf"))),
             readFile(f.sourceFont(QStringLiteral("b.ttf"))));

    FontListWidget *installed = f.listWidget();
    QCOMPARE(fileNamesOf(installed), QStringList({QStringLiteral("a.ttf"), QStringLiteral("b.ttf"),
                                                  QStringLiteral("c.pfb")}));
    // Row 1 is the new b.ttf. Its path must be the copy in the font folder and not the source,
    // because removeFont() deletes the file that the item's path names.
    QCOMPARE(installed->item(1)->data(FontListWidget::FontPathRole).toString(),
             f.font(QStringLiteral("b.ttf")));
    // After the refill no installed font is current, whereas the not-installed list keeps b.ttf as
    // its current item.
    QVERIFY(!installed->currentItem());

    FontListWidget *notInstalled = f.customListWidget();
    QCOMPARE(fileNamesOf(notInstalled),
             QStringList({QStringLiteral("b.ttf"), QStringLiteral("z.pfb")}));
    QVERIFY(notInstalled->currentItem());
    QCOMPARE(notInstalled->currentItem()->toolTip(), QStringLiteral("b.ttf"));

    QVERIFY(log.errors().isEmpty());
    QCOMPARE(f.shownMessage(), QString());

    const QStringList lines = log.logLines();
    const QString environmentLine =
        QStringLiteral("env,installFont()[0]: SystemRoot=") + f.rootPath();
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.mid(0, 2), QStringList({QStringLiteral("|: installFont()"), environmentLine}));
    // The refill computes the folder again and lists it.
    const qsizetype refill = lines.indexOf(environmentLine, 2);
    // The first environment line is at index 1, so the search from index 2 finds a second
    // computation of the folder. A missing line gives -1 and fails here; the next check likewise
    // fails on -1, or on a folder line that comes before the refill.
    QVERIFY(refill > 0);
    QVERIFY(lines.indexOf(QStringLiteral("folder-0: ") + f.fonts(), refill) > refill);
}

// Goes through the table as int, hence the casts. NameExists puts the name in both folders,
// FromFontFolder puts it in the font folder and lists that one, SourceIsFolder makes a directory
// of that name, and SourceGone deletes the source once it is listed.
enum InstallFailure
{
    NameExists,
    FromFontFolder,
    SourceIsFolder,
    SourceGone
};

void TestInstallRemove::installFailureChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("failure");

    QTest::newRow("name already installed") << QStringLiteral("b.ttf") << int(NameExists);
    QTest::newRow("from the font folder itself") << QStringLiteral("b.ttf") << int(FromFontFolder);
    QTest::newRow("source is a folder") << QStringLiteral("y.ttf") << int(SourceIsFolder);
    QTest::newRow("source removed after listing") << QStringLiteral("b.ttf") << int(SourceGone);
    // A placeholder in the name must not take the error text or be filled itself.
    QTest::newRow("name with %1") << QStringLiteral("x%1.ttf") << int(NameExists);
    // Suppose the message were built from "%1 font. %2" with two chained arg() calls. The name
    // x%2.ttf would then have its own %2 replaced by the error text in the second call. With
    // x%1.ttf the second call would fill the %1 inside the name, as the lowest number left, and
    // the real %2 would stay in the message.
    QTest::newRow("name with %2") << QStringLiteral("x%2.ttf") << int(NameExists);
    QTest::newRow("name with %2%1") << QStringLiteral("%2%1.ttf") << int(NameExists);
}

void TestInstallRemove::installFailureChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, failure);

    InstallFixture f;
    QVERIFY(copyFixtureFonts(f, {QStringLiteral("a.ttf")}));
    // The installed file is the bold font and the source file below is the other one, so
    // overwriting would change the bytes in the snapshot and not just go unnoticed under an equal
    // name.
    if (failure == NameExists || failure == FromFontFolder)
        QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.font(name)));
    if (failure == NameExists || failure == SourceGone)
        QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.sourceFont(name)));
    if (failure == SourceIsFolder)
        QVERIFY(QDir().mkpath(f.sourceFont(name)));

    // For FromFontFolder both lists show the same folder, so b.ttf would be copied onto itself.
    const QString listed = failure == FromFontFolder ? f.fonts() : f.source();
    MainWindow &window = f.open(listed);
    QVERIFY(selectFile(f.customListWidget(), name));
    // This has to wait until the window has listed the file and the row is selected, otherwise
    // there would be no item to install.
    if (failure == SourceGone)
        QVERIFY(QFile::remove(f.sourceFont(name)));

    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());
    const QStringList installedBefore = fileNamesOf(f.listWidget());
    const QStringList notInstalledBefore = fileNamesOf(f.customListWidget());

    const TraceCapture log(TraceCapture::Log);
    window.installFont();

    // Nothing replaced, nothing partial or temporary left in the font folder.
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
    QCOMPARE(fileNamesOf(f.listWidget()), installedBefore);
    QCOMPARE(fileNamesOf(f.customListWidget()), notInstalledBefore);

    // The same copy fails the same way, which gives the error text that the message carries.
    QFile probe(listed + QLatin1Char('/') + name);
    QVERIFY(!probe.copy(f.font(name)));
    // Joined with + and not with arg(), so that a name such as %2%1.ttf stays as it is in the
    // expected text.
    const QString expected = QStringLiteral("Could n't install ") + name +
                             QStringLiteral(" font. ") + probe.errorString();
    QCOMPARE(log.errors(), QStringList({expected}));
    QCOMPARE(f.shownMessage(), expected);
    // The window's own message dialog, not one of its own.
    QCOMPARE(f.errorDialog()->parent(), &window);
    // The probe tried to write to the same target, so the folder is compared once more after it.
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
}

// Installing creates a missing user font folder, but with a missing Windows font folder it fails
// and creates nothing.
void TestInstallRemove::installIntoMissingFontFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("created");

    QTest::newRow("user font folder") << int(InstallFixture::UserFonts) << true;
    QTest::newRow("Windows font folder") << int(InstallFixture::WindowsFonts) << false;
}

void TestInstallRemove::installIntoMissingFontFolder()
{
    QFETCH(int, kind);
    QFETCH(bool, created);

    InstallFixture f(static_cast<InstallFixture::Kind>(kind));
    QVERIFY(f.isValid());
    QVERIFY(QDir(f.fonts()).removeRecursively());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.sourceFont(QStringLiteral("b.ttf"))));
    MainWindow &window = f.open(f.source());
    // The window still names the folder although it was deleted before the window opened: the path
    // does not depend on the folder being there.
    QCOMPARE(window.systemFontFolder(), f.fonts());
    QVERIFY(selectFile(f.customListWidget(), QStringLiteral("b.ttf")));

    const TraceCapture log(TraceCapture::Log);
    window.installFont();

    // isDir() is false for a path that does not exist, so this one comparison serves both rows.
    QCOMPARE(QFileInfo(f.fonts()).isDir(), created);
    if (created) {
        QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("b.ttf")}));
        QCOMPARE(readFile(f.font(QStringLiteral("b.ttf"))),
                 readFile(f.sourceFont(QStringLiteral("b.ttf"))));
        QCOMPARE(fileNamesOf(f.listWidget()), QStringList({QStringLiteral("b.ttf")}));
        QVERIFY(log.errors().isEmpty());
    } else {
        QCOMPARE(log.errors().size(), 1);
        // Only the start is compared, because the rest is the system's error text.
        QVERIFY(log.errors().first().startsWith(QStringLiteral("Could n't install b.ttf font. ")));
        QVERIFY(!QFileInfo::exists(f.font(QStringLiteral("b.ttf"))));
    }
}

void TestInstallRemove::removeTakesOutCurrentRowOnly_data()
{
    QTest::addColumn<int>("row");

    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last") << 2;
}

void TestInstallRemove::removeTakesOutCurrentRowOnly()
{
    QFETCH(int, row);

    InstallFixture f;
    const QStringList names = {QStringLiteral("a.ttf"), QStringLiteral("b.ttf"),
                               QStringLiteral("c.pfb")};
    QVERIFY(copyFixtureFonts(f, names));
    // A file of the same name lies in the source folder. Its bytes are read before the removal and
    // compared afterwards, to show that only the installed file goes.
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.sourceFont(names.at(row))));
    MainWindow &window = f.open(f.source());
    FontListWidget *installed = f.listWidget();
    QCOMPARE(fileNamesOf(installed), names);
    installed->setCurrentRow(row);

    // Taken before the removal, with the doomed item left out: for row 1 the items and names of
    // a.ttf and c.pfb remain, and no pointer to the deleted item is kept.
    QList<QListWidgetItem *> remainingItems = itemsOf(installed);
    remainingItems.removeAt(row);
    QStringList remainingNames = names;
    remainingNames.removeAt(row);
    const QByteArray sourceBytes = readFile(f.sourceFont(names.at(row)));

    const TraceCapture log(TraceCapture::Log);
    window.removeFont();

    QCOMPARE(entriesOf(f.fonts()), remainingNames);
    // The other items are the same ones as before, in their order: the list is not refilled.
    QCOMPARE(itemsOf(installed), remainingItems);
    QCOMPARE(fileNamesOf(installed), remainingNames);
    QCOMPARE(readFile(f.sourceFont(names.at(row))), sourceBytes);
    QVERIFY(log.errors().isEmpty());
    QCOMPARE(f.shownMessage(), QString());

    // The environment line reads installFont() during a removal too. Just the first four lines are
    // compared, so whatever is logged after them does not matter.
    const QStringList expectedLines = {
        QStringLiteral("|: removeFont()"),
        QStringLiteral("env,installFont()[0]: SystemRoot=") + f.rootPath(),
        QStringLiteral("systemFontFolder,removeFont(): ") + f.fonts(),
        QStringLiteral("sourceFile,removeFont(): ") + f.font(names.at(row)),
    };
    QCOMPARE(log.logLines().mid(0, expectedLines.size()), expectedLines);
}

void TestInstallRemove::removeFailureKeepsItem_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain name") << QStringLiteral("b.ttf");
    QTest::newRow("name with %1") << QStringLiteral("x%1.ttf");
    QTest::newRow("name with %2%1") << QStringLiteral("%2%1.ttf");
}

void TestInstallRemove::removeFailureKeepsItem()
{
    QFETCH(QString, name);

    InstallFixture f;
    QVERIFY(copyFixtureFonts(f, {QStringLiteral("a.ttf")}));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.font(name)));
    MainWindow &window = f.open(f.source());
    FontListWidget *installed = f.listWidget();
    QVERIFY(selectFile(installed, name));
    // Another program removed the file after the list was filled.
    QVERIFY(QFile::remove(f.font(name)));
    // Taken after the file has gone, so that the comparisons below show the effect of removeFont()
    // alone.
    const QList<QListWidgetItem *> itemsBefore = itemsOf(installed);
    QListWidgetItem *current = installed->currentItem();
    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());
    const QStringList notInstalledBefore = fileNamesOf(f.customListWidget());

    const TraceCapture log(TraceCapture::Log);
    window.removeFont();

    QCOMPARE(itemsOf(installed), itemsBefore);
    QCOMPARE(installed->currentItem(), current);
    QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf")}));
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
    QCOMPARE(fileNamesOf(f.customListWidget()), notInstalledBefore);

    QFile probe(f.font(name));
    // Removing the missing file fails here for the same reason as in the window, so errorString()
    // gives the text to expect.
    QVERIFY(!probe.remove());
    const QString expected = QStringLiteral("Could n't remove ") + name +
                             QStringLiteral(" font. ") + probe.errorString();
    QCOMPARE(log.errors(), QStringList({expected}));
    QCOMPARE(f.shownMessage(), expected);
    QCOMPARE(f.errorDialog()->parent(), &window);
}

// Shows that removal follows the path stored in the item and does not join the current font folder
// with the file name.
void TestInstallRemove::removeDeletesOnlyTheFileOfItsItem()
{
    InstallFixture f;
    QVERIFY(copyFixtureFonts(f, {QStringLiteral("a.ttf"), QStringLiteral("b.ttf")}));
    MainWindow &window = f.open(f.source());
    QVERIFY(selectFile(f.listWidget(), QStringLiteral("b.ttf")));

    // The system font folder moves after the list was filled: the item's own path decides.
    QTemporaryDir otherRoot;
    QVERIFY(otherRoot.isValid());
    const QString otherFonts = otherRoot.filePath(QStringLiteral("Fonts"));
    QVERIFY(QDir().mkpath(otherFonts));
    // A file with the same name waits in the new folder. Deleting by folder and name would hit
    // this one and leave the listed file in place.
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, otherFonts + QStringLiteral("/b.ttf")));
    const EnvironmentOverride moved("SystemRoot", otherRoot.path());

    const TraceCapture log(TraceCapture::Log);
    window.removeFont();

    QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf")}));
    QCOMPARE(entriesOf(otherFonts), QStringList({QStringLiteral("b.ttf")}));
    QCOMPARE(fileNamesOf(f.listWidget()), QStringList({QStringLiteral("a.ttf")}));
    const QStringList lines = log.logLines();
    // Both lines must be there: the folder was computed anew and gives otherFonts, yet the file to
    // delete still lies in the old folder.
    QVERIFY(lines.contains(QStringLiteral("systemFontFolder,removeFont(): ") + otherFonts));
    QVERIFY(lines.contains(QStringLiteral("sourceFile,removeFont(): ") +
                           f.font(QStringLiteral("b.ttf"))));
}

void TestInstallRemove::placeholderGivesMessageWithEmptyName_data()
{
    // Two spaces stand where the file's name would be.
    addInstallAndRemoveRows("prefix", QStringLiteral("Could n't install  font. "),
                            QStringLiteral("Could n't remove  font. "));
}

// With both folders empty, each list holds one row of text that stands for no file. It can still
// be made current, and the slot then reports a failure with an empty file name instead of
// returning silently.
void TestInstallRemove::placeholderGivesMessageWithEmptyName()
{
    QFETCH(bool, install);
    QFETCH(QString, prefix);

    InstallFixture f;
    QVERIFY(f.isValid());
    MainWindow &window = f.open(f.source());
    FontListWidget *list = install ? f.customListWidget() : f.listWidget();
    QCOMPARE(list->count(), 1);
    const QString placeholderText = list->item(0)->text();
    list->setCurrentRow(0);

    const TraceCapture log(TraceCapture::Log);
    runSlot(window, install);

    const QStringList errors = log.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(prefix), qPrintable(errors.first()));
    // The dialog shows the message exactly, the two spaces included.
    QVERIFY2(f.shownMessage().startsWith(prefix), qPrintable(f.shownMessage()));
    // The row must survive a failed Remove as well, otherwise the list would end up without its
    // text.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), placeholderText);
    QVERIFY(entriesOf(f.fonts()).isEmpty());
    QVERIFY(entriesOf(f.source()).isEmpty());
}

void TestInstallRemove::noCurrentItemDoesNothing_data()
{
    addInstallAndRemoveRows("entryLine", QStringLiteral("|: installFont()"),
                            QStringLiteral("|: removeFont()"));
}

void TestInstallRemove::noCurrentItemDoesNothing()
{
    QFETCH(bool, install);
    QFETCH(QString, entryLine);

    InstallFixture f;
    QVERIFY(copyFixtureFonts(f, {QStringLiteral("a.ttf")}, {QStringLiteral("b.ttf")}));
    MainWindow &window = f.open(f.source());
    // Both lists are cleared explicitly, so the test does not rely on which rows the window makes
    // current when it opens.
    f.listWidget()->setCurrentItem(nullptr);
    f.customListWidget()->setCurrentItem(nullptr);
    QVERIFY(!f.listWidget()->currentItem());
    QVERIFY(!f.customListWidget()->currentItem());
    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());
    const QMap<QString, QByteArray> sourceBefore = snapshotOf(f.source());
    const QList<QListWidgetItem *> installedBefore = itemsOf(f.listWidget());

    const TraceCapture log(TraceCapture::Log);
    runSlot(window, install);

    // The entry line is the whole log: the slot returns before it computes the font folder, which
    // would have added an environment line.
    QCOMPARE(log.logLines(), QStringList({entryLine}));
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
    QCOMPARE(snapshotOf(f.source()), sourceBefore);
    QCOMPARE(itemsOf(f.listWidget()), installedBefore);
    QVERIFY(!f.errorDialog()->isVisible());
}

// The .moc file is included below because the Q_OBJECT class is defined in this .cpp file and not
// in a header.
QUIBRON_TEST_MAIN(TestInstallRemove)
#include "tst_installremove.moc"
