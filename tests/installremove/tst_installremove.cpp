#include "activewindow.h"
#include "applicationidentity.h"
#include "fontlistwidget.h"
#include "listrows.h"
#include "mainwindow.h"
#include "quibron.h"
#include "sampleview.h"
#include "testfiles.h"
#include "trace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMutexLocker>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Sets an environment variable (or removes it, for a null value) for the life of the object.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QString &value)
        : name(name), wasSet(qEnvironmentVariableIsSet(name)), previous(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~EnvironmentOverride()
    {
        if (wasSet)
            qputenv(name, previous);
        else
            qunsetenv(name);
    }
    Q_DISABLE_COPY(EnvironmentOverride)

private:
    const char *name;
    bool wasSet;
    QByteArray previous;
};

// While it lives, every trace line goes to a log file of its own, ordinary lines included, so
// that a test can read what an operation traced and which message reached the error slot.
class TraceLog
{
public:
    TraceLog()
    {
        QMutexLocker locker(&traceState().mutex);
        Trace &state = traceState();
        savedFile = state.tracefile;
        savedStatus = state.tracestatus;
        savedMode = state.tracemode;
        state.tracefile = dir.filePath(QStringLiteral("trace"));
        state.tracestatus = QStringLiteral("logall");
        state.tracemode = QStringLiteral("normal");
    }
    ~TraceLog()
    {
        QMutexLocker locker(&traceState().mutex);
        Trace &state = traceState();
        state.tracefile = savedFile;
        state.tracestatus = savedStatus;
        state.tracemode = savedMode;
    }
    Q_DISABLE_COPY(TraceLog)

    // The lines written so far as "label: value", without their time stamps.
    QStringList lines() const
    {
        QFile file(dir.filePath(QStringLiteral("trace.log")));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList result;
        const QStringList raw = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : raw) {
            if (!line.isEmpty())
                result << line.mid(line.indexOf(QLatin1String("->")) + 2);
        }
        return result;
    }

    // The messages given to the window's error slot, exactly as given.
    QStringList errors() const
    {
        const QString prefix = QStringLiteral("error(): ");
        QStringList result;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                result << line.mid(prefix.size());
        }
        return result;
    }

private:
    QTemporaryDir dir;
    QString savedFile;
    QString savedStatus;
    QString savedMode;
};

// What a context menu showed while it ran, and guards that tell whether it outlived the handler.
struct MenuVisit
{
    bool shown = false;
    QStringList entries;
    QPointer<QMenu> menu;
    QList<QPointer<QAction>> actions;
    QPoint pos;
};

// Opens a menu through open() and, once the menu runs, picks the entry with the given text
// through the keyboard, or closes the menu when there is no such entry.
MenuVisit runMenu(const std::function<void()> &open, const QString &pick = QString())
{
    MenuVisit visit;
    QTimer driver;
    driver.setSingleShot(true);
    QObject::connect(&driver, &QTimer::timeout, [&visit, &pick] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        visit.shown = true;
        visit.menu = menu;
        visit.pos = menu->pos();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            visit.entries << action->text();
            visit.actions << action;
            if (!pick.isEmpty() && action->text() == pick)
                chosen = action;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    driver.start(0);
    open();
    return visit;
}

// Sends a context-menu event to the receiver and runs the menu as runMenu does.
MenuVisit runContextMenu(QWidget *receiver, const QPoint &pos, const QString &pick = QString(),
                         QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
{
    return runMenu(
        [&] {
            QContextMenuEvent event(reason, pos, receiver->mapToGlobal(pos));
            QApplication::sendEvent(receiver, &event);
        },
        pick);
}

// The context-menu events that reach a widget.
class ContextMenuWatcher : public QObject
{
public:
    QList<QContextMenuEvent::Reason> reasons;
    QList<QPoint> positions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            reasons << menuEvent->reason();
            positions << menuEvent->pos();
        }
        return false;
    }
};

bool menuAndActionsGone(const MenuVisit &visit)
{
    if (visit.menu)
        return false;
    for (const QPointer<QAction> &action : visit.actions) {
        if (action)
            return false;
    }
    return true;
}

QList<QListWidgetItem *> itemsOf(const FontListWidget *list)
{
    QList<QListWidgetItem *> items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row);
    return items;
}

// Every entry of a folder with its content, hidden ones included, so that a stray or partial
// file shows up.
QMap<QString, QByteArray> snapshotOf(const QString &folder)
{
    QMap<QString, QByteArray> content;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        content.insert(name, readFile(dir.filePath(name)));
    return content;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool copyFont(const char *font, const QString &destination)
{
    return QFile::copy(QString::fromLocal8Bit(font), destination);
}

// A temporary root with a font folder for the installed fonts and a folder "src" for the others.
// With a Windows root, SystemRoot names the root and the font folder is its "Fonts"; otherwise
// SystemRoot is absent and the font folder is "fonts" of the root's data folder.
class Fixture
{
public:
    enum Kind
    {
        WindowsFonts,
        UserFonts
    };

    explicit Fixture(Kind kind = WindowsFonts)
        : systemRoot("SystemRoot", kind == WindowsFonts ? root.path() : QString()),
          dataHome("XDG_DATA_HOME", root.filePath(QStringLiteral("data"))),
          fontFolder(kind == WindowsFonts ? root.filePath(QStringLiteral("Fonts"))
                                          : root.filePath(QStringLiteral("data/fonts")))
    {
        QDir().mkpath(fontFolder);
        QDir().mkpath(source());
    }
    Q_DISABLE_COPY(Fixture)

    bool isValid() const { return root.isValid() && QFileInfo(source()).isDir(); }
    QString rootPath() const { return root.path(); }
    QString fonts() const { return fontFolder; }
    QString source() const { return root.filePath(QStringLiteral("src")); }
    QString font(const QString &name) const { return fontFolder + QLatin1Char('/') + name; }
    QString sourceFont(const QString &name) const { return source() + QLatin1Char('/') + name; }

    // Builds the window with the not-installed list showing the given folder.
    MainWindow &open(const QString &listedFolder)
    {
        QSettings().setValue(QStringLiteral("lastFolder"), listedFolder);
        window = std::make_unique<MainWindow>();
        return *window;
    }
    MainWindow &mainWindow() { return *window; }
    Ui_MainWindow &ui() { return *window->getUi(); }

    bool showAndActivate() { return showActive(*window); }

    QErrorMessage *errorDialog() const { return window->findChild<QErrorMessage *>(); }

    // The text of the error dialog while it is shown; empty while it is not.
    QString shownMessage() const
    {
        const QErrorMessage *dialog = errorDialog();
        if (!dialog || !dialog->isVisible())
            return QString();
        const QTextEdit *view = dialog->findChild<QTextEdit *>();
        return view ? view->toPlainText() : QString();
    }

private:
    QTemporaryDir root;
    EnvironmentOverride systemRoot;
    EnvironmentOverride dataHome;
    QString fontFolder;
    std::unique_ptr<MainWindow> window;
};

} // namespace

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

    void contextMenuEntryFollowsFocus_data();
    void contextMenuEntryFollowsFocus();
    void contextMenuEntryRunsItsSlot_data();
    void contextMenuEntryRunsItsSlot();
    void contextMenuLeavesNothingBehind();
    void rightClickOnTheOtherListsCurrentItemDrawsItFirst();
    void shiftF10OpensTheMenuAsTheMenuKey_data();
    void shiftF10OpensTheMenuAsTheMenuKey();
};

void TestInstallRemove::initTestCase()
{
    // The window reads and writes the settings store; outside ctest that would be the user's.
    QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"),
             "run through ctest, which gives the test a settings folder of its own");
    setApplicationIdentity();
}

void TestInstallRemove::init()
{
    QSettings().clear();
}

void TestInstallRemove::installCopiesFontAndRefillsInstalledList()
{
    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.font(QStringLiteral("c.pfb"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.sourceFont(QStringLiteral("b.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.sourceFont(QStringLiteral("z.pfb"))));
    MainWindow &window = f.open(f.source());
    QVERIFY(selectFile(f.ui().customListWidget, QStringLiteral("b.ttf")));

    TraceLog log;
    window.installFont();

    QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf"), QStringLiteral("b.ttf"),
                                                QStringLiteral("c.pfb")}));
    QCOMPARE(readFile(f.font(QStringLiteral("b.ttf"))),
             readFile(f.sourceFont(QStringLiteral("b.ttf"))));

    FontListWidget *installed = f.ui().listWidget;
    QCOMPARE(fileNamesOf(installed), QStringList({QStringLiteral("a.ttf"), QStringLiteral("b.ttf"),
                                                  QStringLiteral("c.pfb")}));
    QCOMPARE(installed->item(1)->data(FontListWidget::FontPathRole).toString(),
             f.font(QStringLiteral("b.ttf")));
    QVERIFY(!installed->currentItem());

    FontListWidget *notInstalled = f.ui().customListWidget;
    QCOMPARE(fileNamesOf(notInstalled),
             QStringList({QStringLiteral("b.ttf"), QStringLiteral("z.pfb")}));
    QVERIFY(notInstalled->currentItem());
    QCOMPARE(notInstalled->currentItem()->toolTip(), QStringLiteral("b.ttf"));

    QVERIFY(log.errors().isEmpty());
    QCOMPARE(f.shownMessage(), QString());

    const QStringList lines = log.lines();
    const QString environmentLine =
        QStringLiteral("env,installFont()[0]: SystemRoot=") + f.rootPath();
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.mid(0, 2), QStringList({QStringLiteral("|: installFont()"), environmentLine}));
    // The refill computes the folder again and lists it.
    const qsizetype refill = lines.indexOf(environmentLine, 2);
    QVERIFY(refill > 0);
    QVERIFY(lines.indexOf(QStringLiteral("folder-0: ") + f.fonts(), refill) > refill);
}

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
    QTest::newRow("name with %2") << QStringLiteral("x%2.ttf") << int(NameExists);
    QTest::newRow("name with %2%1") << QStringLiteral("%2%1.ttf") << int(NameExists);
}

void TestInstallRemove::installFailureChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, failure);

    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    if (failure == NameExists || failure == FromFontFolder)
        QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.font(name)));
    if (failure == NameExists || failure == SourceGone)
        QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.sourceFont(name)));
    if (failure == SourceIsFolder)
        QVERIFY(QDir().mkpath(f.sourceFont(name)));

    const QString listed = failure == FromFontFolder ? f.fonts() : f.source();
    MainWindow &window = f.open(listed);
    QVERIFY(selectFile(f.ui().customListWidget, name));
    if (failure == SourceGone)
        QVERIFY(QFile::remove(f.sourceFont(name)));

    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());
    const QStringList installedBefore = fileNamesOf(f.ui().listWidget);
    const QStringList notInstalledBefore = fileNamesOf(f.ui().customListWidget);

    TraceLog log;
    window.installFont();

    // Nothing replaced, nothing partial or temporary left in the font folder.
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
    QCOMPARE(fileNamesOf(f.ui().listWidget), installedBefore);
    QCOMPARE(fileNamesOf(f.ui().customListWidget), notInstalledBefore);

    // The same copy fails the same way, which gives the error text that the message carries.
    QFile probe(listed + QLatin1Char('/') + name);
    QVERIFY(!probe.copy(f.font(name)));
    const QString expected = QStringLiteral("Could n't install ") + name +
                             QStringLiteral(" font. ") + probe.errorString();
    QCOMPARE(log.errors(), QStringList({expected}));
    QCOMPARE(f.shownMessage(), expected);
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
}

void TestInstallRemove::installIntoMissingFontFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("created");

    QTest::newRow("user font folder") << int(Fixture::UserFonts) << true;
    QTest::newRow("Windows font folder") << int(Fixture::WindowsFonts) << false;
}

void TestInstallRemove::installIntoMissingFontFolder()
{
    QFETCH(int, kind);
    QFETCH(bool, created);

    Fixture f(static_cast<Fixture::Kind>(kind));
    QVERIFY(f.isValid());
    QVERIFY(QDir(f.fonts()).removeRecursively());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.sourceFont(QStringLiteral("b.ttf"))));
    MainWindow &window = f.open(f.source());
    QCOMPARE(window.systemFontFolder(), f.fonts());
    QVERIFY(selectFile(f.ui().customListWidget, QStringLiteral("b.ttf")));

    TraceLog log;
    window.installFont();

    QCOMPARE(QFileInfo(f.fonts()).isDir(), created);
    if (created) {
        QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("b.ttf")}));
        QCOMPARE(readFile(f.font(QStringLiteral("b.ttf"))),
                 readFile(f.sourceFont(QStringLiteral("b.ttf"))));
        QCOMPARE(fileNamesOf(f.ui().listWidget), QStringList({QStringLiteral("b.ttf")}));
        QVERIFY(log.errors().isEmpty());
    } else {
        QCOMPARE(log.errors().size(), 1);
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

    Fixture f;
    QVERIFY(f.isValid());
    const QStringList names = {QStringLiteral("a.ttf"), QStringLiteral("b.ttf"),
                               QStringLiteral("c.pfb")};
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(names.at(0))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.font(names.at(1))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.font(names.at(2))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.sourceFont(names.at(row))));
    MainWindow &window = f.open(f.source());
    FontListWidget *installed = f.ui().listWidget;
    QCOMPARE(fileNamesOf(installed), names);
    installed->setCurrentRow(row);

    QList<QListWidgetItem *> remainingItems = itemsOf(installed);
    remainingItems.removeAt(row);
    QStringList remainingNames = names;
    remainingNames.removeAt(row);
    const QByteArray sourceBytes = readFile(f.sourceFont(names.at(row)));

    TraceLog log;
    window.removeFont();

    QCOMPARE(entriesOf(f.fonts()), remainingNames);
    // The other items are the same ones as before, in their order: the list is not refilled.
    QCOMPARE(itemsOf(installed), remainingItems);
    QCOMPARE(fileNamesOf(installed), remainingNames);
    QCOMPARE(readFile(f.sourceFont(names.at(row))), sourceBytes);
    QVERIFY(log.errors().isEmpty());
    QCOMPARE(f.shownMessage(), QString());

    const QStringList expectedLines = {
        QStringLiteral("|: removeFont()"),
        QStringLiteral("env,installFont()[0]: SystemRoot=") + f.rootPath(),
        QStringLiteral("systemFontFolder,removeFont(): ") + f.fonts(),
        QStringLiteral("sourceFile,removeFont(): ") + f.font(names.at(row)),
    };
    QCOMPARE(log.lines().mid(0, expectedLines.size()), expectedLines);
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

    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.font(name)));
    MainWindow &window = f.open(f.source());
    FontListWidget *installed = f.ui().listWidget;
    QVERIFY(selectFile(installed, name));
    // Another program removed the file after the list was filled.
    QVERIFY(QFile::remove(f.font(name)));
    const QList<QListWidgetItem *> itemsBefore = itemsOf(installed);
    QListWidgetItem *current = installed->currentItem();

    TraceLog log;
    window.removeFont();

    QCOMPARE(itemsOf(installed), itemsBefore);
    QCOMPARE(installed->currentItem(), current);
    QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf")}));

    QFile probe(f.font(name));
    QVERIFY(!probe.remove());
    const QString expected = QStringLiteral("Could n't remove ") + name +
                             QStringLiteral(" font. ") + probe.errorString();
    QCOMPARE(log.errors(), QStringList({expected}));
    QCOMPARE(f.shownMessage(), expected);
}

void TestInstallRemove::removeDeletesOnlyTheFileOfItsItem()
{
    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.font(QStringLiteral("b.ttf"))));
    MainWindow &window = f.open(f.source());
    QVERIFY(selectFile(f.ui().listWidget, QStringLiteral("b.ttf")));

    // The system font folder moves after the list was filled: the item's own path decides.
    QTemporaryDir otherRoot;
    QVERIFY(otherRoot.isValid());
    const QString otherFonts = otherRoot.filePath(QStringLiteral("Fonts"));
    QVERIFY(QDir().mkpath(otherFonts));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, otherFonts + QStringLiteral("/b.ttf")));
    const EnvironmentOverride moved("SystemRoot", otherRoot.path());

    TraceLog log;
    window.removeFont();

    QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf")}));
    QCOMPARE(entriesOf(otherFonts), QStringList({QStringLiteral("b.ttf")}));
    QCOMPARE(fileNamesOf(f.ui().listWidget), QStringList({QStringLiteral("a.ttf")}));
    const QStringList lines = log.lines();
    QVERIFY(lines.contains(QStringLiteral("systemFontFolder,removeFont(): ") + otherFonts));
    QVERIFY(lines.contains(QStringLiteral("sourceFile,removeFont(): ") +
                           f.font(QStringLiteral("b.ttf"))));
}

void TestInstallRemove::placeholderGivesMessageWithEmptyName_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("prefix");

    // Two spaces stand where the file's name would be.
    QTest::newRow("install") << true << QStringLiteral("Could n't install  font. ");
    QTest::newRow("remove") << false << QStringLiteral("Could n't remove  font. ");
}

void TestInstallRemove::placeholderGivesMessageWithEmptyName()
{
    QFETCH(bool, install);
    QFETCH(QString, prefix);

    Fixture f;
    QVERIFY(f.isValid());
    MainWindow &window = f.open(f.source());
    FontListWidget *list = install ? f.ui().customListWidget : f.ui().listWidget;
    QCOMPARE(list->count(), 1);
    const QString placeholderText = list->item(0)->text();
    list->setCurrentRow(0);

    TraceLog log;
    if (install)
        window.installFont();
    else
        window.removeFont();

    const QStringList errors = log.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(prefix), qPrintable(errors.first()));
    // The dialog shows the message exactly, the two spaces included.
    QVERIFY2(f.shownMessage().startsWith(prefix), qPrintable(f.shownMessage()));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), placeholderText);
    QVERIFY(entriesOf(f.fonts()).isEmpty());
    QVERIFY(entriesOf(f.source()).isEmpty());
}

void TestInstallRemove::noCurrentItemDoesNothing_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("entryLine");

    QTest::newRow("install") << true << QStringLiteral("|: installFont()");
    QTest::newRow("remove") << false << QStringLiteral("|: removeFont()");
}

void TestInstallRemove::noCurrentItemDoesNothing()
{
    QFETCH(bool, install);
    QFETCH(QString, entryLine);

    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.sourceFont(QStringLiteral("b.ttf"))));
    MainWindow &window = f.open(f.source());
    f.ui().listWidget->setCurrentItem(nullptr);
    f.ui().customListWidget->setCurrentItem(nullptr);
    QVERIFY(!f.ui().listWidget->currentItem());
    QVERIFY(!f.ui().customListWidget->currentItem());
    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());
    const QMap<QString, QByteArray> sourceBefore = snapshotOf(f.source());
    const QList<QListWidgetItem *> installedBefore = itemsOf(f.ui().listWidget);

    TraceLog log;
    if (install)
        window.installFont();
    else
        window.removeFont();

    QCOMPARE(log.lines(), QStringList({entryLine}));
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
    QCOMPARE(snapshotOf(f.source()), sourceBefore);
    QCOMPARE(itemsOf(f.ui().listWidget), installedBefore);
    QVERIFY(!f.errorDialog()->isVisible());
}

void TestInstallRemove::contextMenuEntryFollowsFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("entry");

    const auto row = [](const char *name, const char *focus, const char *receiver,
                        QContextMenuEvent::Reason reason, const char *entry) {
        QTest::newRow(name) << QString::fromLatin1(focus) << QString::fromLatin1(receiver)
                            << int(reason) << QString::fromLatin1(entry);
    };
    const auto mouse = QContextMenuEvent::Mouse;
    const auto key = QContextMenuEvent::Keyboard;
    row("on the focused installed list", "listWidget", "listWidget", mouse, "Remove");
    row("on the focused not-installed list", "customListWidget", "customListWidget", mouse,
        "Install");
    row("free area, installed list focused", "listWidget", "window", mouse, "Remove");
    row("free area, not-installed list focused", "customListWidget", "window", mouse, "Install");
    // The focus decides, not the widget under the pointer.
    row("on the not-installed list, installed list focused", "listWidget", "customListWidget",
        mouse, "Remove");
    row("on the installed list, not-installed list focused", "customListWidget", "listWidget",
        mouse, "Install");
    row("free area, sample text focused", "sampleText", "window", mouse, "");
    row("on a list, sample text focused", "sampleText", "listWidget", mouse, "");
    row("context-menu key on the installed list", "listWidget", "listWidget", key, "Remove");
    row("context-menu key on the not-installed list", "customListWidget", "customListWidget", key,
        "Install");
}

void TestInstallRemove::contextMenuEntryFollowsFocus()
{
    QFETCH(QString, focus);
    QFETCH(QString, receiver);
    QFETCH(int, reason);
    QFETCH(QString, entry);

    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.sourceFont(QStringLiteral("b.ttf"))));
    MainWindow &window = f.open(f.source());
    QVERIFY(f.showAndActivate());
    f.ui().customListWidget->setCurrentRow(0);

    const QMap<QString, QWidget *> widgets = {
        {QStringLiteral("listWidget"), f.ui().listWidget},
        {QStringLiteral("customListWidget"), f.ui().customListWidget},
        {QStringLiteral("sampleText"), f.ui().sampleText},
    };
    widgets.value(focus)->setFocus(Qt::OtherFocusReason);
    QVERIFY(widgets.value(focus)->hasFocus());

    // Events on a list land on its viewport, as a real click's do, and reach the window from there.
    QWidget *target = &window;
    QPoint pos(window.width() - 4, window.height() - 4);
    if (receiver != QLatin1String("window")) {
        auto *list = static_cast<FontListWidget *>(widgets.value(receiver));
        target = list->viewport();
        pos = list->visualItemRect(list->item(0)).center();
    }
    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());

    const MenuVisit visit =
        runContextMenu(target, pos, QString(), QContextMenuEvent::Reason(reason));

    QVERIFY(visit.shown);
    QCOMPARE(visit.entries, entry.isEmpty() ? QStringList() : QStringList({entry}));
    QVERIFY(menuAndActionsGone(visit));
    // Closing the menu without a choice has no effect.
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
    QCOMPARE(fileNamesOf(f.ui().listWidget), QStringList({QStringLiteral("a.ttf")}));
    QCOMPARE(f.shownMessage(), QString());
}

void TestInstallRemove::contextMenuEntryRunsItsSlot_data()
{
    QTest::addColumn<bool>("install");

    QTest::newRow("Remove on an installed font") << false;
    QTest::newRow("Install on a not-installed font") << true;
}

void TestInstallRemove::contextMenuEntryRunsItsSlot()
{
    QFETCH(bool, install);

    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.font(QStringLiteral("c.pfb"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.sourceFont(QStringLiteral("b.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.sourceFont(QStringLiteral("d.pfb"))));
    f.open(f.source());
    QVERIFY(f.showAndActivate());

    FontListWidget *list = install ? f.ui().customListWidget : f.ui().listWidget;
    FontListWidget *other = install ? f.ui().listWidget : f.ui().customListWidget;
    other->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(0);

    // A right click on row 1 makes it current and gives its list the focus before the menu opens.
    const QPoint pos = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, pos);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), 1);

    const MenuVisit visit = runContextMenu(
        list->viewport(), pos, install ? QStringLiteral("Install") : QStringLiteral("Remove"));

    QVERIFY(visit.shown);
    QVERIFY(menuAndActionsGone(visit));
    if (install) {
        QCOMPARE(entriesOf(f.fonts()),
                 QStringList(
                     {QStringLiteral("a.ttf"), QStringLiteral("c.pfb"), QStringLiteral("d.pfb")}));
        QCOMPARE(readFile(f.font(QStringLiteral("d.pfb"))),
                 readFile(f.sourceFont(QStringLiteral("d.pfb"))));
        QCOMPARE(fileNamesOf(f.ui().listWidget),
                 QStringList(
                     {QStringLiteral("a.ttf"), QStringLiteral("c.pfb"), QStringLiteral("d.pfb")}));
    } else {
        QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf")}));
        QCOMPARE(fileNamesOf(f.ui().listWidget), QStringList({QStringLiteral("a.ttf")}));
    }
    QCOMPARE(entriesOf(f.source()),
             QStringList({QStringLiteral("b.ttf"), QStringLiteral("d.pfb")}));
    QCOMPARE(f.shownMessage(), QString());
}

void TestInstallRemove::contextMenuLeavesNothingBehind()
{
    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.sourceFont(QStringLiteral("b.ttf"))));
    MainWindow &window = f.open(f.source());
    QVERIFY(f.showAndActivate());

    const auto topLevelMenus = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int menus = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu *>(widget))
                ++menus;
        }
        return menus;
    };
    const int menusBefore = topLevelMenus();
    const qsizetype windowActionsBefore = window.findChildren<QAction *>().size();
    const qsizetype windowMenusBefore = window.findChildren<QMenu *>().size();

    QWidget *const focusOrder[] = {f.ui().listWidget, f.ui().customListWidget, f.ui().sampleText};
    for (int i = 0; i < 60; ++i) {
        focusOrder[i % 3]->setFocus(Qt::OtherFocusReason);
        const MenuVisit visit = runContextMenu(&window, QPoint(10, 10));
        QVERIFY(visit.shown);
        QVERIFY2(menuAndActionsGone(visit), qPrintable(QString::number(i)));
    }

    QCOMPARE(topLevelMenus(), menusBefore);
    QCOMPARE(window.findChildren<QAction *>().size(), windowActionsBefore);
    QCOMPARE(window.findChildren<QMenu *>().size(), windowMenusBefore);
    QCOMPARE(entriesOf(f.fonts()), QStringList({QStringLiteral("a.ttf")}));
}

// Back in a list whose current item is not the one drawn, a right click on that item offers
// "Install" for it: it must be the drawn one by the time the menu shows.
void TestInstallRemove::rightClickOnTheOtherListsCurrentItemDrawsItFirst()
{
    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.sourceFont(QStringLiteral("b.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.sourceFont(QStringLiteral("d.pfb"))));
    f.open(f.source());
    QVERIFY(f.showAndActivate());
    FontListWidget *custom = f.ui().customListWidget;
    FontListWidget *installed = f.ui().listWidget;
    const auto click = [](FontListWidget *list, int row, Qt::MouseButton button) {
        QTest::mouseClick(list->viewport(), button, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    };
    click(custom, 1, Qt::LeftButton);
    click(installed, 0, Qt::LeftButton);
    QCOMPARE(f.ui().textEdit->getFontPath(), f.font(QStringLiteral("a.ttf")));

    click(custom, 1, Qt::RightButton);
    QString drawnWhenShown;
    const MenuVisit visit = runMenu([&] {
        drawnWhenShown = f.ui().textEdit->getFontPath();
        QContextMenuEvent event(
            QContextMenuEvent::Mouse, custom->visualItemRect(custom->item(1)).center(),
            custom->viewport()->mapToGlobal(custom->visualItemRect(custom->item(1)).center()));
        QApplication::sendEvent(custom->viewport(), &event);
    });

    QCOMPARE(visit.entries, QStringList{QStringLiteral("Install")});
    QCOMPARE(drawnWhenShown, f.sourceFont(QStringLiteral("d.pfb")));
    QVERIFY(custom->currentItem()->isSelected());
    QVERIFY(!installed->currentItem()->isSelected());
}

void TestInstallRemove::shiftF10OpensTheMenuAsTheMenuKey_data()
{
    QTest::addColumn<bool>("install");

    QTest::newRow("installed list") << false;
    QTest::newRow("not-installed list") << true;
}

// Shift+F10 is the keyboard's other context-menu key: the list gets the event that Qt gives it
// for the Menu key, at the middle of the current item, and the menu opens there.
void TestInstallRemove::shiftF10OpensTheMenuAsTheMenuKey()
{
    QFETCH(bool, install);

    Fixture f;
    QVERIFY(f.isValid());
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, f.font(QStringLiteral("a.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.font(QStringLiteral("c.pfb"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, f.sourceFont(QStringLiteral("b.ttf"))));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_PFB, f.sourceFont(QStringLiteral("d.pfb"))));
    f.open(f.source());
    QVERIFY(f.showAndActivate());
    FontListWidget *list = install ? f.ui().customListWidget : f.ui().listWidget;
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(1);
    QTRY_VERIFY(list->hasFocus());
    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());

    ContextMenuWatcher watcher;
    list->installEventFilter(&watcher);
    const MenuVisit visit =
        runMenu([list] { QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier); });
    list->removeEventFilter(&watcher);

    QVERIFY(visit.shown);
    QCOMPARE(visit.entries,
             QStringList{install ? QStringLiteral("Install") : QStringLiteral("Remove")});
    QVERIFY(menuAndActionsGone(visit));
    const QPoint middle = list->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QVERIFY(list->visualItemRect(list->item(1)).contains(middle));
    QCOMPARE(watcher.reasons, QList<QContextMenuEvent::Reason>{QContextMenuEvent::Keyboard});
    QCOMPARE(watcher.positions, QList<QPoint>{middle});
    QCOMPARE(visit.pos, list->mapToGlobal(middle));
    QCOMPARE(snapshotOf(f.fonts()), fontsBefore);
}

QTEST_MAIN(TestInstallRemove)
#include "tst_installremove.moc"
