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
#include "tests/support/windowsteps.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What a context menu showed while it ran, and guards that tell whether it outlived the handler.
struct MenuVisit
{
    // Stays false when no menu was open at the moment the timer fired, so tests check it before
    // they trust the rest.
    bool shown = false;
    QStringList entries;
    // Guarded pointers, here and for the actions: they turn null when their object is destroyed,
    // so they may be tested after the menu has gone.
    QPointer<QMenu> menu;
    QList<QPointer<QAction>> actions;
    // The menu's top-left corner in global coordinates, as a popup is a top-level widget.
    QPoint pos;
};

// Opens a menu through open() and, once the menu runs, picks the entry with the given text
// through the keyboard, or closes the menu when there is no such entry.
MenuVisit runMenu(const std::function<void()> &open, const QString &pick = QString())
{
    MenuVisit visit;
    QTimer driver;
    driver.setSingleShot(true);
    // The captures by reference hold because visit and pick outlive the driver, which is destroyed
    // when runMenu() returns.
    QObject::connect(&driver, &QTimer::timeout, [&visit, &pick] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        visit.shown = true;
        visit.menu = menu;
        visit.pos = menu->pos();
        QAction *chosen = nullptr;
        // The entries are copied while the menu is alive; after open() returns, their actions may
        // no longer exist.
        for (QAction *action : menu->actions()) {
            visit.entries << action->text();
            visit.actions << action;
            if (!pick.isEmpty() && action->text() == pick)
                chosen = action;
        }
        // Return triggers the active action, so the chosen one is made active first. An entry that
        // isn't found leaves chosen null, and the menu is closed without any effect.
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // Without this the menu would go on waiting for input and open() would not return.
            menu->close();
        }
    });
    // Armed before open(), which blocks while the menu runs: the timer fires inside the menu's own
    // event loop. If open() runs no event loop, the timer dies unfired and shown stays false.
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
            // The event may live on the stack, because sendEvent() returns only after the handler,
            // and with it the menu, is done. An event that the receiver ignores is passed on to
            // its parent widgets.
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
            // Reason and position are copied, since the event is gone once its delivery ends.
            const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            reasons << menuEvent->reason();
            positions << menuEvent->pos();
        }
        // Lets the event go on to the watched widget, so that the menu still opens.
        return false;
    }
};

// The window shown and active on the installed fonts and the not-installed ones (in the folder it
// lists), copied as copyFixtureFonts copies them.
bool showFonts(InstallFixture &f, const QStringList &installed, const QStringList &notInstalled)
{
    if (!copyFixtureFonts(f, installed, notInstalled))
        return false;
    f.open(f.source());
    return f.showAndActivate();
}

// Two installed fonts (a.ttf, c.pfb) and two not-installed ones (b.ttf, d.pfb).
bool showTwoFontsInEachList(InstallFixture &f)
{
    return showFonts(f, {QStringLiteral("a.ttf"), QStringLiteral("c.pfb")},
                     {QStringLiteral("b.ttf"), QStringLiteral("d.pfb")});
}

// One installed font (a.ttf) and one not-installed font (b.ttf).
bool showOneFontInEachList(InstallFixture &f)
{
    return showFonts(f, {QStringLiteral("a.ttf")}, {QStringLiteral("b.ttf")});
}

bool menuAndActionsGone(const MenuVisit &visit)
{
    // No event loop runs between the end of a menu and this check in the tests, so a menu merely
    // marked for later deletion counts as still there.
    if (visit.menu)
        return false;
    // A menu without entries passes here, as there is nothing to outlive it. An action that
    // belongs to the window rather than to the menu would fail.
    for (const QPointer<QAction> &action : visit.actions) {
        if (action)
            return false;
    }
    return true;
}

} // namespace

// The window's context menu: its one entry follows the focus, runs the slot of its list, and
// nothing of it outlives the handler.
class TestContextMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void contextMenuEntryFollowsFocus_data();
    void contextMenuEntryFollowsFocus();
    void contextMenuEntryRunsItsSlot_data();
    void contextMenuEntryRunsItsSlot();
    void contextMenuLeavesNothingBehind();
    void rightClickOnTheOtherListsCurrentItemDrawsItFirst();
    void shiftF10OpensTheMenuAsTheMenuKey_data();
    void shiftF10OpensTheMenuAsTheMenuKey();
    void menuActsOnTheHighlightedFont_data();
    void menuActsOnTheHighlightedFont();
};

void TestContextMenu::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    // Must come before init(), whose QSettings() finds its storage by the application's
    // organisation and name.
    setApplicationIdentity();
}

void TestContextMenu::init()
{
    QSettings().clear();
}

void TestContextMenu::contextMenuEntryFollowsFocus_data()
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
    // A right click on a list turns to it first, wherever the focus was.
    row("on the not-installed list, installed list focused", "listWidget", "customListWidget",
        mouse, "Install");
    row("on the installed list, not-installed list focused", "customListWidget", "listWidget",
        mouse, "Remove");
    row("free area, sample text focused", "sampleText", "window", mouse, "");
    row("on a list, sample text focused", "sampleText", "listWidget", mouse, "Remove");
    row("context-menu key on the installed list", "listWidget", "listWidget", key, "Remove");
    row("context-menu key on the not-installed list", "customListWidget", "customListWidget", key,
        "Install");
}

void TestContextMenu::contextMenuEntryFollowsFocus()
{
    QFETCH(QString, focus);
    QFETCH(QString, receiver);
    QFETCH(int, reason);
    QFETCH(QString, entry);

    InstallFixture f;
    QVERIFY(showOneFontInEachList(f));
    MainWindow &window = f.mainWindow();
    f.customListWidget()->setCurrentRow(0);

    const QMap<QString, QWidget *> widgets = {
        {QStringLiteral("listWidget"), f.listWidget()},
        {QStringLiteral("customListWidget"), f.customListWidget()},
        {QStringLiteral("sampleText"), f.form().sampleText},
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
    QCOMPARE(fileNamesOf(f.listWidget()), QStringList({QStringLiteral("a.ttf")}));
    QCOMPARE(f.shownMessage(), QString());
}

void TestContextMenu::contextMenuEntryRunsItsSlot_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("entry");
    // The font folder's files afterwards, and the installed list's.
    QTest::addColumn<QStringList>("installedAfter");

    QTest::newRow("Remove on an installed font")
        << false << QStringLiteral("Remove") << QStringList({QStringLiteral("a.ttf")});
    QTest::newRow("Install on a not-installed font")
        << true << QStringLiteral("Install")
        << QStringList({QStringLiteral("a.ttf"), QStringLiteral("c.pfb"), QStringLiteral("d.pfb")});
}

void TestContextMenu::contextMenuEntryRunsItsSlot()
{
    QFETCH(bool, install);
    QFETCH(QString, entry);
    QFETCH(QStringList, installedAfter);

    InstallFixture f;
    QVERIFY(showTwoFontsInEachList(f));

    FontListWidget *list = install ? f.customListWidget() : f.listWidget();
    FontListWidget *other = install ? f.listWidget() : f.customListWidget();
    other->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(0);

    // A right click on row 1 makes it current and gives its list the focus before the menu opens.
    const QPoint pos = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, pos);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), 1);

    const MenuVisit visit = runContextMenu(list->viewport(), pos, entry);

    QVERIFY(visit.shown);
    QVERIFY(menuAndActionsGone(visit));
    QCOMPARE(entriesOf(f.fonts()), installedAfter);
    if (install)
        QCOMPARE(readFile(f.font(QStringLiteral("d.pfb"))),
                 readFile(f.sourceFont(QStringLiteral("d.pfb"))));
    QCOMPARE(fileNamesOf(f.listWidget()), installedAfter);
    QCOMPARE(entriesOf(f.source()),
             QStringList({QStringLiteral("b.ttf"), QStringLiteral("d.pfb")}));
    QCOMPARE(f.shownMessage(), QString());
}

void TestContextMenu::contextMenuLeavesNothingBehind()
{
    InstallFixture f;
    QVERIFY(showOneFontInEachList(f));
    MainWindow &window = f.mainWindow();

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

    QWidget *const focusOrder[] = {f.listWidget(), f.customListWidget(), f.form().sampleText};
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
void TestContextMenu::rightClickOnTheOtherListsCurrentItemDrawsItFirst()
{
    InstallFixture f;
    QVERIFY(showFonts(f, {QStringLiteral("a.ttf")},
                      {QStringLiteral("b.ttf"), QStringLiteral("d.pfb")}));
    FontListWidget *notInstalled = f.customListWidget();
    FontListWidget *installed = f.listWidget();
    const auto click = [](FontListWidget *list, int row, Qt::MouseButton button) {
        QTest::mouseClick(list->viewport(), button, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    };
    click(notInstalled, 1, Qt::LeftButton);
    click(installed, 0, Qt::LeftButton);
    QCOMPARE(f.form().textEdit->fontPath(), f.font(QStringLiteral("a.ttf")));

    click(notInstalled, 1, Qt::RightButton);
    QString drawnWhenShown;
    const MenuVisit visit = runMenu([&] {
        drawnWhenShown = f.form().textEdit->fontPath();
        QContextMenuEvent event(QContextMenuEvent::Mouse,
                                notInstalled->visualItemRect(notInstalled->item(1)).center(),
                                notInstalled->viewport()->mapToGlobal(
                                    notInstalled->visualItemRect(notInstalled->item(1)).center()));
        QApplication::sendEvent(notInstalled->viewport(), &event);
    });

    QCOMPARE(visit.entries, QStringList{QStringLiteral("Install")});
    QCOMPARE(drawnWhenShown, f.sourceFont(QStringLiteral("d.pfb")));
    QVERIFY(notInstalled->currentItem()->isSelected());
    QVERIFY(!installed->currentItem()->isSelected());
}

void TestContextMenu::shiftF10OpensTheMenuAsTheMenuKey_data()
{
    QTest::addColumn<bool>("install");

    QTest::newRow("installed list") << false;
    QTest::newRow("not-installed list") << true;
}

// Shift+F10 is the keyboard's other context-menu key: the list gets the event that Qt gives it
// for the Menu key, at the middle of the current item, and the menu opens there.
void TestContextMenu::shiftF10OpensTheMenuAsTheMenuKey()
{
    QFETCH(bool, install);

    InstallFixture f;
    QVERIFY(showTwoFontsInEachList(f));
    FontListWidget *list = install ? f.customListWidget() : f.listWidget();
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

void TestContextMenu::menuActsOnTheHighlightedFont_data()
{
    QTest::addColumn<QStringList>("steps");
    // How the menu is opened: "right installed free", "right not-installed 1" (a right press on a
    // row or below the rows, then the menu's event), "key" (the Menu key in the list with the
    // focus).
    QTest::addColumn<QString>("open");

    const auto row = [](const char *name, const char *steps, const char *open) {
        QTest::newRow(name) << QString::fromLatin1(steps).split(QStringLiteral(", "),
                                                                Qt::SkipEmptyParts)
                            << QString::fromLatin1(open);
    };
    row("R1: the empty part of the installed list, a font of the other list in view",
        "click not-installed 0", "right installed free");
    row("R1: the empty part of the not-installed list, an installed font in view",
        "click installed 1", "right not-installed free");
    row("R3: the Menu key after a folder was chosen", "click installed 1, choose", "key");
    row("a row of the other list", "click not-installed 0", "right installed 1");
    row("a row of the list in use", "click installed 0", "right installed 1");
    row("the Menu key in the list in use", "click not-installed 1", "key");
    row("the empty part of an emptied list", "click installed 0, remove, remove",
        "right installed free");
}

// Whatever the user did before, the menu's entry acts on the font highlighted while the menu is
// shown, and on nothing when none is.
void TestContextMenu::menuActsOnTheHighlightedFont()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, open);

    InstallFixture f;
    QVERIFY(showTwoFontsInEachList(f));
    const QString other = QDir(f.rootPath()).filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, other + QStringLiteral("/e.ttf")));
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF_BOLD, other + QStringLiteral("/f.ttf")));
    const MainWindowForm ui = f.form();
    const auto listNamed = [&ui](const QString &name) {
        return name == QLatin1String("not-installed") ? ui.customListWidget : ui.listWidget;
    };

    for (const QString &step : steps) {
        if (step == QLatin1String("choose")) {
            QVERIFY(playStep(f.mainWindow(), QStringLiteral("choose ") + other));
            // The window comes back to the front as a window manager gives it back.
            QVERIFY(f.showAndActivate());
        } else {
            QVERIFY2(playStep(f.mainWindow(), step), qPrintable(step));
        }
        QCoreApplication::processEvents();
    }

    const QMap<QString, QByteArray> fontsBefore = snapshotOf(f.fonts());
    const QStringList sourcesBefore = entriesOf(ui.fontFolder->text());
    QString highlighted;
    bool inInstalled = false;
    QStringList enabled;
    const MenuVisit visit = runMenu([&] {
        QWidget *receiver = nullptr;
        QPoint pos;
        QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse;
        if (open == QLatin1String("key")) {
            receiver = QApplication::focusWidget();
            QVERIFY(qobject_cast<FontListWidget *>(receiver));
            pos = receiver->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            reason = QContextMenuEvent::Keyboard;
        } else {
            const QStringList words = open.split(QLatin1Char(' '));
            FontListWidget *list = listNamed(words[1]);
            pos = pointInList(list, words[2]);
            if (words[2] == QLatin1String("free"))
                QVERIFY(!list->indexAt(pos).isValid());
            receiver = list->viewport();
            // The release of a right click goes to the menu, not to the list.
            QTest::mousePress(receiver, Qt::RightButton, Qt::NoModifier, pos);
        }
        // What the menu shows is seen once it runs, when the driver's timer fires.
        QTimer::singleShot(0, [&] {
            const QList<QListWidgetItem *> selected =
                ui.customListWidget->selectedItems() + ui.listWidget->selectedItems();
            if (selected.size() == 1) {
                highlighted = selected.first()->data(Qt::ToolTipRole).toString();
                inInstalled = selected.first()->listWidget() == ui.listWidget;
            } else if (selected.size() > 1) {
                highlighted = QStringLiteral("(%1 rows)").arg(selected.size());
            }
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                for (QAction *action : menu->actions())
                    if (action->isEnabled())
                        enabled << action->text();
        });
        QContextMenuEvent event(reason, pos, receiver->mapToGlobal(pos));
        QApplication::sendEvent(receiver, &event);
    });
    QVERIFY(visit.shown);
    QCOMPARE(visit.entries.size(), 1);
    // Choosing the entry, when it can be chosen.
    if (!enabled.isEmpty())
        runMenu(
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                        f.mainWindow().mapToGlobal(QPoint(1, 1)));
                QApplication::sendEvent(&f.mainWindow(), &event);
            },
            enabled.first());
    QCoreApplication::processEvents();

    QStringList changes;
    const QMap<QString, QByteArray> fontsAfter = snapshotOf(f.fonts());
    for (auto it = fontsBefore.cbegin(); it != fontsBefore.cend(); ++it)
        if (!fontsAfter.contains(it.key()))
            changes << QStringLiteral("removed ") + it.key();
    for (auto it = fontsAfter.cbegin(); it != fontsAfter.cend(); ++it)
        if (!fontsBefore.contains(it.key()))
            changes << QStringLiteral("installed ") + it.key();
    QCOMPARE(entriesOf(ui.fontFolder->text()), sourcesBefore);
    if (highlighted.isEmpty()) {
        QCOMPARE(enabled, QStringList());
        QCOMPARE(changes, QStringList());
    } else {
        QCOMPARE(enabled,
                 QStringList{inInstalled ? QStringLiteral("Remove") : QStringLiteral("Install")});
        QCOMPARE(changes, QStringList{(inInstalled ? QStringLiteral("removed ")
                                                   : QStringLiteral("installed ")) +
                                      highlighted});
    }
}

QUIBRON_TEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
