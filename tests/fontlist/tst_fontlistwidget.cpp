/*
 * Checks what a font list widget shows, remembers and traces after fill() is given a folder. A
 * typical test builds a scratch folder of real fonts, broken files and subfolders, fills a fresh
 * list from it, and compares the rows, flattened to strings, with strings built from the same
 * folder by the row helpers. Tests with a _data slot run once for each of its rows. The
 * application's settings are shared by the whole process, so they are emptied before each test,
 * and the one test that moves the current directory puts it back.
 */
#include "core/application/applicationidentity.h"
#include "fontlist/fontlistwidget.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"

#include "core/internal/freetypelibrary.h"
#include "tests/support/listrows.h"
#include "tests/support/testfiles.h"
#include "tests/support/tracecapture.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// The item texts expected for the two fixture fonts, family and style joined by "->". They hold
// for the files behind QUIBRON_TEST_FONT_TTF and QUIBRON_TEST_FONT_PFB, so exchanging either file
// means changing these too.
const QString dejaVuSans = QStringLiteral("DejaVu Sans->Book");
const QString nimbusSans = QStringLiteral("Nimbus Sans->Regular");
const QString placeholderText = QStringLiteral("Fonts not found..");
// The settings key under which a fill stores the folder string it was given.
const QString lastFolderKey = QStringLiteral("FileSelector/LastFolder");

// A scratch folder, optionally below a subfolder of the given name, that a test fills with copies
// of real font files, broken files and subfolders.
class ScratchFontFolder
{
public:
    // Reads dir while initializing folder, which works because dir is declared first. With the
    // subfolder "x" the folder is "<temporary>/x"; without one it is the temporary folder itself.
    explicit ScratchFontFolder(const QString &subfolder = QString())
        : folder(subfolder.isEmpty() ? dir.path() : dir.path() + QLatin1Char('/') + subfolder)
    {
        // The result is not looked at here: a folder that could not be made shows up in isValid(),
        // which tests call before adding files.
        QDir().mkpath(folder);
    }

    bool isValid() const { return dir.isValid() && QFileInfo(folder).isDir(); }
    QString path() const { return folder; }
    // The path as the list is expected to store it, with the platform's own separators:
    // backslashes on Windows, unchanged elsewhere.
    QString nativePathOf(const QString &name) const
    {
        return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
    }

    // QFile::copy does not overwrite, so adding a name that already exists returns false and
    // leaves the old file as it was.
    bool addFont(const QString &name,
                 const QString &source = QStringLiteral(QUIBRON_TEST_FONT_TTF)) const
    {
        return QFile::copy(source, folder + QLatin1Char('/') + name);
    }
    // A short or failed write counts as failure. Empty bytes succeed, since 0 bytes written equals
    // size 0, and leave an empty file behind.
    bool addBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool addFolder(const QString &name) const { return QDir(folder).mkdir(name); }
    bool remove(const QString &name) const
    {
        return QFile::remove(folder + QLatin1Char('/') + name);
    }

private:
    // Owns the folder on disk and removes it with its contents on destruction. It must stay
    // declared above folder, whose initializer calls dir.path().
    QTemporaryDir dir;
    QString folder;
};

// One line per row, so that a whole list compares at once and a mismatch names the row.
QString row(const QString &text, const QString &toolTip, const QString &path, bool hasIcon)
{
    // The arg() overload with several strings fills all places in one pass, so a file name that
    // itself contains "%1" or "%3" is not taken for a place to fill.
    return QStringLiteral("%1 | tip: %2 | path: %3 | %4")
        .arg(text, toolTip, path, hasIcon ? QStringLiteral("icon") : QStringLiteral("no icon"));
}

// Works on a plain QListWidget as well, so that a cloned item can be compared outside the font
// list.
QStringList rowsOf(const QListWidget &list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem *item = list.item(i);
        rows << row(item->text(), item->toolTip(),
                    item->data(FontListWidget::FontPathRole).toString(), !item->icon().isNull());
    }
    return rows;
}

// The row expected for a listed entry: the file name alone as tool tip, the full native path in
// FontPathRole, and an icon.
QString fontRow(const ScratchFontFolder &folder, const QString &name, const QString &text)
{
    return row(text, name, folder.nativePathOf(name), true);
}

// An entry that cannot be read keeps its tool tip, path and icon; the text differs, being the file
// name and a marker in place of family and style.
QString unreadableRow(const ScratchFontFolder &folder, const QString &name)
{
    return fontRow(folder, name, name + QStringLiteral(" (cannot be read)"));
}

// The single row of a list without fonts. It has no path, no tool tip and no icon, which sets it
// apart from a row that stands for a file.
QString placeholderRow()
{
    return row(placeholderText, QString(), QString(), false);
}

} // namespace

// Qt Test runs the private slots in the order declared here: initTestCase() once, then init()
// before each test function and each of its data rows. A slot named like a test with _data added
// supplies that test's rows.
class TestFontListWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listsFontFilesInNameOrder();
    void acceptsExactSuffixesOnly_data();
    void acceptsExactSuffixesOnly();
    void listsFoldersFirst();
    void listsInTheOrderOfTheFolderListing();
    void showsPlaceholderWithoutFonts_data();
    void showsPlaceholderWithoutFonts();
    void joinsFolderEndingInSeparatorWithOneSeparator();
    void secondFillKeepsNothingOfFirst_data();
    void secondFillKeepsNothingOfFirst();
    void leavesNoCurrentItem();
    void opensFontsUnderNonLatin1Paths_data();
    void opensFontsUnderNonLatin1Paths();
    void listsUnreadableFilesWithMarker_data();
    void listsUnreadableFilesWithMarker();
    void remembersEveryFilledFolder_data();
    void remembersEveryFilledFolder();
    void tracesEachListedFile();
    void showsFileNameToolTipAsItIs_data();
    void showsFileNameToolTipAsItIs();
    void itemsKeepTheirDataWhenCopiedOrChanged();
};

void TestFontListWidget::initTestCase()
{
    // Comes before the first init(), because a QSettings made without arguments finds its store by
    // the application's organization and application names.
    setApplicationIdentity();
    QUIBRON_REQUIRE_FONT_FILES();
}

void TestFontListWidget::init()
{
    // A folder remembered by one test would otherwise still be in the store for the next and could
    // hide a fill that stores nothing.
    QSettings().clear();
}

void TestFontListWidget::listsFontFilesInNameOrder()
{
    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(QStringLiteral("a.ttf")));
    QVERIFY(folder.addFont(QStringLiteral("B.TTF")));
    // The mixed-case suffix here, the .otf below and the .txt are expected to be left out, so six
    // files give three rows.
    QVERIFY(folder.addFont(QStringLiteral("c.Ttf")));
    QVERIFY(folder.addFont(QStringLiteral("d.otf")));
    QVERIFY(folder.addFont(QStringLiteral("e.pfb"), QStringLiteral(QUIBRON_TEST_FONT_PFB)));
    QVERIFY(folder.addBytes(QStringLiteral("notes.txt"), "not a font\n"));

    FontListWidget list(nullptr);
    list.fill(folder.path());

    // Upper-case names sort first; the list itself does not sort.
    QCOMPARE(rowsOf(list), QStringList({fontRow(folder, QStringLiteral("B.TTF"), dejaVuSans),
                                        fontRow(folder, QStringLiteral("a.ttf"), dejaVuSans),
                                        fontRow(folder, QStringLiteral("e.pfb"), nimbusSans)}));
    QVERIFY(!list.isSortingEnabled());
}

void TestFontListWidget::acceptsExactSuffixesOnly_data()
{
    QTest::addColumn<QString>("name");
    // The file copied under that name; empty for a subfolder of that name.
    QTest::addColumn<QString>("source");
    // The item's text; empty when the entry is not listed.
    QTest::addColumn<QString>("text");

    // The content is a real font even in rows where the name is to be refused, so a missing row
    // can be put down to the name and not to the bytes.
    const QString trueType = QStringLiteral(QUIBRON_TEST_FONT_TTF);
    const QString type1 = QStringLiteral(QUIBRON_TEST_FONT_PFB);
    for (const char *suffix : {"ttf", "bin", "TTF", "BIN"})
        QTest::addRow("%s", suffix)
            << QStringLiteral("font.") + QLatin1String(suffix) << trueType << dejaVuSans;
    // The .pfa names get the same .pfb bytes: the suffix decides whether a file is listed, while
    // the family and style come from its content.
    for (const char *suffix : {"pfa", "pfb", "PFA", "PFB"})
        QTest::addRow("%s", suffix)
            << QStringLiteral("font.") + QLatin1String(suffix) << type1 << nimbusSans;
    QTest::newRow("last suffix counts") << "x.tar.bin" << trueType << dejaVuSans;
    // A folder passes the suffix test like a file does, but there is no font to read in it, so it
    // appears with the marker.
    QTest::newRow("folder with a font suffix") << "y.ttf" << QString() << "y.ttf (cannot be read)";

    QTest::newRow("no dot") << "ttf" << trueType << QString();
    // The text after the last dot is empty here, so the "ttf" before it does not count.
    QTest::newRow("trailing dot") << "font.ttf." << trueType << QString();
    QTest::newRow("mixed case Ttf") << "font.Ttf" << trueType << QString();
    QTest::newRow("mixed case Pfb") << "font.Pfb" << type1 << QString();
    QTest::newRow("otf") << "font.otf" << trueType << QString();
    QTest::newRow("ttc") << "font.ttc" << trueType << QString();
    QTest::newRow("font suffix not last") << "font.ttf.txt" << trueType << QString();
#ifndef Q_OS_WIN
    // A leading dot hides a file on Unix, whereas Windows uses a file attribute, so this row is
    // left out there.
    QTest::newRow("hidden file") << ".hidden.ttf" << trueType << QString();
#endif
}

void TestFontListWidget::acceptsExactSuffixesOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QString, text);

    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(source.isEmpty() ? folder.addFolder(name) : folder.addFont(name, source));

    FontListWidget list(nullptr);
    list.fill(folder.path());

    // The folder holds one entry, so refusing it leaves the placeholder as the whole list.
    if (text.isEmpty())
        QCOMPARE(rowsOf(list), QStringList(placeholderRow()));
    else
        QCOMPARE(rowsOf(list), QStringList(fontRow(folder, name, text)));
}

// By name alone zz.ttf would come last; being a folder it comes first. The two files then follow
// by code unit, "B" (0x42) before "a" (0x61).
void TestFontListWidget::listsFoldersFirst()
{
    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(QStringLiteral("a.ttf")));
    QVERIFY(folder.addFolder(QStringLiteral("zz.ttf")));
    QVERIFY(folder.addFont(QStringLiteral("B.ttf")));

    FontListWidget list(nullptr);
    list.fill(folder.path());

    QCOMPARE(rowsOf(list), QStringList({unreadableRow(folder, QStringLiteral("zz.ttf")),
                                        fontRow(folder, QStringLiteral("B.ttf"), dejaVuSans),
                                        fontRow(folder, QStringLiteral("a.ttf"), dejaVuSans)}));
}

// The entries of QDir::entryList with AllEntries, folders first and then by name: links count as
// what they point to, names compare by their UTF-16 code units, and what Qt counts as hidden or
// system (a dangling link, a FIFO) is left out.
void TestFontListWidget::listsInTheOrderOfTheFolderListing()
{
    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    // The first characters are chosen for their code units: 1 is 0x31, Z 0x5A, _ 0x5F, a 0x61 and
    // é 0xE9. A sort by locale or without regard to case would give another order.
    for (const char *name : {"a.ttf", "Z.ttf", "_.ttf", "1.ttf", "\u00e9.ttf", ".hidden.ttf"})
        QVERIFY(folder.addFont(QString::fromUtf8(name)));
    QVERIFY(folder.addFolder(QStringLiteral("m.ttf")));
    QStringList expected{QStringLiteral("m.ttf"), QStringLiteral("1.ttf"),
                         QStringLiteral("Z.ttf"), QStringLiteral("_.ttf"),
                         QStringLiteral("a.ttf"), QStringLiteral("\u00e9.ttf")};
#ifdef Q_OS_UNIX
    const QString base = folder.path() + QLatin1Char('/');
    // A link to a folder sorts among the folders, so k.ttf comes ahead of m.ttf, while l.ttf
    // below, a link to a file, takes its place after a.ttf.
    QVERIFY(QFile::link(base + QStringLiteral("m.ttf"), base + QStringLiteral("k.ttf")));
    QVERIFY(QFile::link(base + QStringLiteral("a.ttf"), base + QStringLiteral("l.ttf")));
    // Nothing named "gone" exists, so x.ttf is a dangling link and is absent from the expected
    // list.
    QVERIFY(QFile::link(base + QStringLiteral("gone"), base + QStringLiteral("x.ttf")));
    QVERIFY(makeFifo(base + QStringLiteral("p.ttf")));
    // The FIFO p.ttf itself is left out, yet this link to it is expected in the list, between
    // l.ttf and é.ttf.
    QVERIFY(QFile::link(base + QStringLiteral("p.ttf"), base + QStringLiteral("q.ttf")));
    expected =
        QStringList{QStringLiteral("k.ttf"), QStringLiteral("m.ttf"), QStringLiteral("1.ttf"),
                    QStringLiteral("Z.ttf"), QStringLiteral("_.ttf"), QStringLiteral("a.ttf"),
                    QStringLiteral("l.ttf"), QStringLiteral("q.ttf"), QStringLiteral("\u00e9.ttf")};
#endif

    FontListWidget list(nullptr);
    list.fill(folder.path());

    // Tool tips hold the bare file names, whatever text the rows show, so they can be compared
    // with a folder listing directly.
    QStringList listed;
    for (int i = 0; i < list.count(); ++i)
        listed << list.item(i)->toolTip();
    QCOMPARE(listed, expected);
    QStringList qtListing =
        QDir(folder.path()).entryList(QDir::AllEntries, QDir::DirsFirst | QDir::Name);
    // AllEntries without NoDotAndDotDot also returns "." and "..", which the filter drops; the
    // other entries made here all end in ".ttf".
    qtListing.removeIf([](const QString &name) { return !name.endsWith(QLatin1String(".ttf")); });
    // The fixed list above pins the order itself; this second comparison ties it to what Qt
    // reports on the machine running the test.
    QCOMPARE(listed, qtListing);
}

void TestFontListWidget::showsPlaceholderWithoutFonts_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("empty folder") << "empty";
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("folder without font files") << "non-fonts";
    QTest::newRow("empty folder string") << "empty string";
}

void TestFontListWidget::showsPlaceholderWithoutFonts()
{
    QFETCH(QString, setup);

    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QString filled = folder.path();
    if (setup == QLatin1String("missing")) {
        filled += QStringLiteral("/missing");
    } else if (setup == QLatin1String("non-fonts")) {
        // Three entries that must not be listed: a text file, a folder without a font suffix, and
        // a real font under a suffix that is not accepted.
        QVERIFY(folder.addBytes(QStringLiteral("notes.txt"), "text\n"));
        QVERIFY(folder.addFolder(QStringLiteral("fonts")));
        QVERIFY(folder.addFont(QStringLiteral("font.otf")));
    }

    // An empty string names no folder: the fonts of the current directory must not show up.
    const QString previousCurrent = QDir::currentPath();
    // A failing check returns from the function early, so the restore sits in a guard. Declared
    // after folder, it runs before the scratch folder is removed, and the process is no longer
    // inside that folder by then.
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(previousCurrent); });
    if (setup == QLatin1String("empty string")) {
        // Gives the current directory a font that would be listed if the empty string were taken
        // to mean ".".
        QVERIFY(folder.addFont(QStringLiteral("a.ttf")));
        QVERIFY(QDir::setCurrent(folder.path()));
        filled.clear();
    }

    FontListWidget list(nullptr);
    list.fill(filled);

    QCOMPARE(rowsOf(list), QStringList(placeholderRow()));
    QVERIFY(list.item(0)->data(FontListWidget::FontPathRole).toString().isEmpty());
}

void TestFontListWidget::joinsFolderEndingInSeparatorWithOneSeparator()
{
    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(QStringLiteral("a.ttf")));

    FontListWidget list(nullptr);
    // The expected path is built from the folder without its trailing slash, so a doubled
    // separator in the stored path would fail the comparison.
    list.fill(folder.path() + QLatin1Char('/'));

    QCOMPARE(rowsOf(list), QStringList(fontRow(folder, QStringLiteral("a.ttf"), dejaVuSans)));
}

void TestFontListWidget::secondFillKeepsNothingOfFirst_data()
{
    // Folder contents as file names; "missing" makes the folder string name no folder.
    QTest::addColumn<QStringList>("first");
    // Compared with the list in order, so the names of a row have to be written in the order in
    // which the list sorts them.
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<bool>("sameFolder");

    const QStringList missing{QStringLiteral("missing")};
    QTest::newRow("fonts, then other fonts")
        << QStringList{"a.ttf", "b.ttf"} << QStringList{"c.pfb"} << false;
    QTest::newRow("fonts, then no folder") << QStringList{"a.ttf", "b.ttf"} << missing << false;
    QTest::newRow("no folder, then fonts") << missing << QStringList{"c.pfb"} << false;
    // Covers all three cases in one folder: a.ttf disappears, b.ttf stays and c.pfb is new.
    QTest::newRow("same folder, changed")
        << QStringList{"a.ttf", "b.ttf"} << QStringList{"b.ttf", "c.pfb"} << true;
}

void TestFontListWidget::secondFillKeepsNothingOfFirst()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, sameFolder);

    ScratchFontFolder firstFolder;
    ScratchFontFolder secondFolder;
    QVERIFY(firstFolder.isValid());
    QVERIFY(secondFolder.isValid());
    // Returns the string to fill with, or an empty one when a copy fails. The callers check for
    // that, because QVERIFY returns without a value and cannot be used in a lambda that returns a
    // string.
    const auto fillFolder = [](const ScratchFontFolder &folder, const QStringList &names) {
        if (names == QStringList{QStringLiteral("missing")})
            return folder.path() + QStringLiteral("/missing");
        for (const QString &name : names) {
            // When the same folder is filled again b.ttf is already there, and copying over it
            // would fail.
            if (QFileInfo::exists(folder.path() + QLatin1Char('/') + name))
                continue;
            const bool type1 = name.endsWith(QLatin1String(".pfb"));
            if (!folder.addFont(name, type1 ? QStringLiteral(QUIBRON_TEST_FONT_PFB)
                                            : QStringLiteral(QUIBRON_TEST_FONT_TTF)))
                return QString();
        }
        return folder.path();
    };

    FontListWidget list(nullptr);
    const QString firstPath = fillFolder(firstFolder, first);
    QVERIFY(!firstPath.isEmpty());
    list.fill(firstPath);
    // Two fonts give 2 rows. The "missing" case gives 1 either way, since its list has one name
    // and the placeholder is one row.
    QCOMPARE(list.count(), qMax(1, int(first.size())));

    const ScratchFontFolder &target = sameFolder ? firstFolder : secondFolder;
    if (sameFolder) {
        // Takes away what the second list no longer names before the new files are added; for
        // a.ttf, b.ttf followed by b.ttf, c.pfb that is a.ttf.
        for (const QString &name : first) {
            if (!second.contains(name))
                QVERIFY(target.remove(name));
        }
    }
    const QString secondPath = fillFolder(target, second);
    QVERIFY(!secondPath.isEmpty());
    list.fill(secondPath);

    if (second == QStringList{QStringLiteral("missing")})
        QCOMPARE(rowsOf(list), QStringList(placeholderRow()));
    else
        QCOMPARE(fileNamesOf(&list), second);
}

void TestFontListWidget::leavesNoCurrentItem()
{
    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(QStringLiteral("a.ttf")));
    QVERIFY(folder.addFont(QStringLiteral("b.ttf")));

    FontListWidget list(nullptr);
    list.fill(folder.path());
    QCOMPARE(list.currentItem(), nullptr);

    list.setCurrentRow(1);
    // Makes sure that there is a current item to lose; without it the checks after the second fill
    // would prove nothing.
    QVERIFY(list.currentItem());
    list.fill(folder.path());
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.currentItem(), nullptr);
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(list.selectedItems().isEmpty());
}

void TestFontListWidget::opensFontsUnderNonLatin1Paths_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("name");

    QTest::newRow("Cyrillic folder, Japanese file")
        << QStringLiteral("Шрифты") << QStringLiteral("日本.ttf");
    // Latin-1 text differs from the file system's bytes for anything beyond ASCII.
    QTest::newRow("accented Latin-1 letters")
        << QStringLiteral("Polices françaises") << QStringLiteral("café.ttf");
}

void TestFontListWidget::opensFontsUnderNonLatin1Paths()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, name);

    ScratchFontFolder folder(subfolder);
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(name));
    QVERIFY(folder.addFont(QStringLiteral("a.pfb"), QStringLiteral(QUIBRON_TEST_FONT_PFB)));

    FontListWidget list(nullptr);
    list.fill(folder.path());

    // In both data rows a.pfb comes first, as "a" has a lower code unit than "c" and "日".
    QCOMPARE(rowsOf(list), QStringList({fontRow(folder, QStringLiteral("a.pfb"), nimbusSans),
                                        fontRow(folder, name, dejaVuSans)}));
}

void TestFontListWidget::listsUnreadableFilesWithMarker_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray noise(4096, '\0');
    // The fixed seed gives the same 4096 bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(4);
    for (char &byte : noise)
        byte = char(generator.bounded(256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("empty file") << QByteArray();

    QFile font(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    QVERIFY(font.open(QIODevice::ReadOnly));
    // The first 64 bytes still begin like a TrueType font: the 12-byte header and three 16-byte
    // table entries fit, with 4 bytes over. The file is thus refused for what is cut off, not for
    // how it starts.
    QTest::newRow("truncated font") << font.read(64);
}

void TestFontListWidget::listsUnreadableFilesWithMarker()
{
    QFETCH(QByteArray, content);

    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addBytes(QStringLiteral("broken.ttf"), content));
    // Sorts after broken.ttf, so it is reached after the failure.
    QVERIFY(folder.addFont(QStringLiteral("c.ttf")));

    FontListWidget list(nullptr);
    list.fill(folder.path());

    // The fill goes on past the broken file.
    QCOMPARE(rowsOf(list), QStringList({unreadableRow(folder, QStringLiteral("broken.ttf")),
                                        fontRow(folder, QStringLiteral("c.ttf"), dejaVuSans)}));
}

void TestFontListWidget::remembersEveryFilledFolder_data()
{
    QTest::addColumn<QString>("subpath");
    QTest::addColumn<bool>("emptyString");

    QTest::newRow("folder with fonts") << QString() << false;
    QTest::newRow("folder ending in a separator") << "/" << false;
    // Taken as it stands: no trimming, no cleaning.
    QTest::newRow("missing folder with spaces") << "/no such/  folder " << false;
    QTest::newRow("empty string") << QString() << true;
}

void TestFontListWidget::remembersEveryFilledFolder()
{
    QFETCH(QString, subpath);
    QFETCH(bool, emptyString);

    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(QStringLiteral("a.ttf")));
    const QString filled = emptyString ? QString() : folder.path() + subpath;

    // An earlier value is needed for the empty-string row: a key that is not set also reads back
    // as an empty string, so a fill that stored nothing would pass unnoticed.
    QSettings().setValue(lastFolderKey, QStringLiteral("an earlier folder"));
    FontListWidget list(nullptr);
    list.fill(filled);

    QCOMPARE(QSettings().value(lastFolderKey).toString(), filled);
}

void TestFontListWidget::tracesEachListedFile()
{
    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(QStringLiteral("a.ttf")));
    QVERIFY(folder.addBytes(QStringLiteral("b.ttf"), "not a font"));

    // A file that starts like none of the accepted formats is refused before FreeType reads it,
    // with FreeType's own word for such a file.
    const FT_Error expectedError = FT_Err_Unknown_File_Format;

    // Made before the capture begins, so that the captured lines are those of the fill.
    FontListWidget list(nullptr);
    QStringList lines;
    {
        const TraceCapture capture;
        list.fill(folder.path());
        lines = capture.lines();
    }

    const QString path = folder.path();
    // Pins the order as well as the content. The folder opens and closes the trace, each file
    // gives its text, path and name in that order, and the error of an unreadable file comes
    // before its three lines.
    QCOMPARE(lines, QStringList({
                        "folder-0: " + path,
                        "data-0: " + dejaVuSans,
                        "data-1: " + folder.nativePathOf("a.ttf"),
                        "data-2: a.ttf",
                        "error-0,fill: " + QString::number(expectedError),
                        "data-0: b.ttf (cannot be read)",
                        "data-1: " + folder.nativePathOf("b.ttf"),
                        "data-2: b.ttf",
                        "folder-1: " + path,
                    }));
}

void TestFontListWidget::showsFileNameToolTipAsItIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("markup") << QStringLiteral("<b>amp&.ttf");
    // The name itself contains the entities. If they were decoded on the way, the user would read
    // "<i> &.ttf", a different file name.
    QTest::newRow("entity") << QStringLiteral("&lt;i&gt; &amp;.ttf");
    // HTML folds runs of spaces into one, so this name comes through only if the tool tip keeps
    // them explicitly.
    QTest::newRow("runs of spaces") << QStringLiteral("  two  spaces .ttf");
    QTest::newRow("line feed") << QStringLiteral("line\nfeed.ttf");
    QTest::newRow("plain") << QStringLiteral("plain.ttf");
}

void TestFontListWidget::showsFileNameToolTipAsItIs()
{
    QFETCH(QString, name);

    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(name));
    FontListWidget list;
    list.resize(300, 200);
    list.show();
    // The widget must be on screen before the item's position is used and a tool tip is asked for.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.fill(folder.path());
    QCOMPARE(list.count(), 1);
    // The name stays in the tool tip role as it is: install and remove read it from there.
    QCOMPARE(list.item(0)->data(Qt::ToolTipRole).toString(), name);

    // visualItemRect() is in viewport coordinates, so the event goes to the viewport and not to
    // the list, with the same point mapped to the screen as its global position.
    const QPoint at = list.visualItemRect(list.item(0)).center();
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list.viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // What the user reads: the tool tip's label shows text that looks like markup as rich text.
    const QString shown = QToolTip::text();
    QString read = shown;
    // Turns the markup back into what is displayed. toPlainText() gives non-breaking spaces as
    // plain ones and line breaks as line feeds, so a name escaped in that way compares equal to
    // the original.
    if (Qt::mightBeRichText(shown)) {
        QTextDocument document;
        document.setHtml(shown);
        read = document.toPlainText();
    }
    QCOMPARE(read, name);
    QToolTip::hideText();

    // Below the last item there is no file, and no tool tip.
    const QPoint below(at.x(), list.viewport()->height() - 2);
    QHelpEvent empty(QEvent::ToolTip, below, list.viewport()->mapToGlobal(below));
    QCoreApplication::sendEvent(list.viewport(), &empty);
    // Hiding a tool tip can take a moment, so the check is repeated until it is gone or the time
    // runs out.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestFontListWidget::itemsKeepTheirDataWhenCopiedOrChanged()
{
    ScratchFontFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.addFont(QStringLiteral("a.ttf")));
    FontListWidget list(nullptr);
    list.fill(folder.path());
    QListWidgetItem *item = list.item(0);
    QVERIFY(item);
    const QString listed = fontRow(folder, QStringLiteral("a.ttf"), dejaVuSans);

    // The clone belongs to no list yet, so the test owns it.
    const std::unique_ptr<QListWidgetItem> copy(item->clone());
    QListWidget other;
    other.addItem(copy.get());
    QCOMPARE(rowsOf(other), QStringList(listed));
    // addItem() made the list an owner too. Taking the item out again leaves the pointer above as
    // its sole owner; otherwise both would delete it.
    other.takeItem(0);

    // Data set later replaces what the item was made with, and the list hears of it.
    QSignalSpy changed(&list, &QListWidget::itemChanged);
    item->setData(Qt::ToolTipRole, QStringLiteral("b.ttf"));
    QCOMPARE(rowsOf(list), QStringList(row(dejaVuSans, QStringLiteral("b.ttf"),
                                           folder.nativePathOf(QStringLiteral("a.ttf")), true)));
    // The tool tip changed before must still be there afterwards: setting one role leaves the
    // others alone.
    item->setData(FontListWidget::FontPathRole, folder.nativePathOf(QStringLiteral("c.ttf")));
    QCOMPARE(rowsOf(list), QStringList(row(dejaVuSans, QStringLiteral("b.ttf"),
                                           folder.nativePathOf(QStringLiteral("c.ttf")), true)));
    // One signal for each of the two setData() calls.
    QCOMPARE(changed.count(), 2);
}

QUIBRON_TEST_MAIN(TestFontListWidget)
#include "tst_fontlistwidget.moc"
