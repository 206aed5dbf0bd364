#include "fontlist/fontlistwidget.h"
#include "mainwindow/selectionkeeper.h"
#include "tests/support/activewindow.h"
#include "tests/support/testhome.h"
#include "tests/support/windowsteps.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

class Lists;
QString brokenRule(Lists &lists);

// The not-installed list and the installed list with the keeper between them, and a line edit
// where the keyboard can be outside both, wired as the main window wires them: a row change draws
// the list that the keeper names, and the keeper's own word draws the list it names. "Drawn" is the
// font path of that list's current item.
class Lists : public QWidget
{
public:
    Lists()
    {
        auto *layout = new QVBoxLayout(this);
        elsewhere = new QLineEdit(this);
        notInstalled = new FontListWidget(this);
        installed = new FontListWidget(this);
        for (QWidget *widget :
             {static_cast<QWidget *>(elsewhere), static_cast<QWidget *>(notInstalled),
              static_cast<QWidget *>(installed)})
            layout->addWidget(widget);
        fill(notInstalled, QStringLiteral("n"), 3);
        fill(installed, QStringLiteral("i"), 3);
        keeper = new SelectionKeeper(notInstalled, installed, this);
        connect(notInstalled, &QListWidget::currentRowChanged, this,
                [this] { draw(keeper->listToShow()); });
        connect(installed, &QListWidget::currentRowChanged, this,
                [this] { draw(keeper->listToShow()); });
        connect(keeper, &SelectionKeeper::fontToShow, this, &Lists::draw);
        installed->setCurrentRow(0);
    }

    static void fill(FontListWidget *list, const QString &prefix, int rows)
    {
        list->clear();
        for (int row = 0; row < rows; ++row) {
            auto *item = new QListWidgetItem(prefix + QString::number(row), list);
            item->setData(FontListWidget::FontPathRole,
                          QStringLiteral("/%1%2").arg(prefix).arg(row));
        }
    }

    void draw(FontListWidget *list)
    {
        const QListWidgetItem *item = list->currentItem();
        drawn = item ? item->data(FontListWidget::FontPathRole).toString() : QString();
        ++draws;
    }

    FontListWidget *listNamed(const QString &name) const
    {
        return name == QLatin1String("not-installed") ? notInstalled : installed;
    }

    QLineEdit *elsewhere;
    FontListWidget *notInstalled;
    FontListWidget *installed;
    SelectionKeeper *keeper;
    QString drawn;
    int draws = 0;
    // Why the rule was broken when a context-menu event reached the window, where the menu is
    // built: the keeper has had its turn by then, with nothing queued.
    QStringList brokenAtMenu;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const QString broken = brokenRule(*this);
        if (!broken.isEmpty())
            brokenAtMenu << broken;
        event->accept();
    }
};

// Plays one step as Qt delivers it: "click not-installed 1", "click installed free" (a left click),
// "right not-installed 1" (a right press, then the context-menu event that follows it, then the
// release), "menukey" and "shift+f10" (to the list with the focus), "focus not-installed tab" (the
// focus comes in for that reason: tab, backtab, shortcut, active, popup, menubar, other, mouse),
// "focus away", "choose" (the not-installed list filled again and turned to, as the window does
// with a chosen folder), "fill installed" (filled again without a turn, as after an install),
// "remove installed 0" (a row taken out), "empty installed" (every row taken out).
bool play(Lists &lists, const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    const QString &verb = words.first();
    if ((verb == QLatin1String("click") || verb == QLatin1String("right")) && words.size() == 3) {
        FontListWidget *list = lists.listNamed(words[1]);
        const QPoint pos = pointInList(list, words[2]);
        if (words[2] == QLatin1String("free") && list->indexAt(pos).isValid())
            return false;
        if (verb == QLatin1String("click")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        } else {
            QTest::mousePress(list->viewport(), Qt::RightButton, Qt::NoModifier, pos);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, pos,
                                   list->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(list->viewport(), &menu);
            QTest::mouseRelease(list->viewport(), Qt::RightButton, Qt::NoModifier, pos);
        }
    } else if (verb == QLatin1String("menukey") || verb == QLatin1String("shift+f10")) {
        // Outside the lists the Menu key opens another widget's own menu.
        auto *list = qobject_cast<FontListWidget *>(QApplication::focusWidget());
        if (!list)
            return false;
        if (verb == QLatin1String("menukey")) {
            const QPoint pos = list->visualItemRect(list->currentItem()).center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, list->mapToGlobal(pos));
            QApplication::sendEvent(list, &menu);
        } else {
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        }
    } else if (verb == QLatin1String("focus") && words.size() == 2) {
        lists.elsewhere->setFocus(Qt::TabFocusReason);
    } else if (verb == QLatin1String("focus") && words.size() == 3) {
        static const QMap<QString, Qt::FocusReason> reasons = {
            {QStringLiteral("tab"), Qt::TabFocusReason},
            {QStringLiteral("backtab"), Qt::BacktabFocusReason},
            {QStringLiteral("shortcut"), Qt::ShortcutFocusReason},
            {QStringLiteral("active"), Qt::ActiveWindowFocusReason},
            {QStringLiteral("popup"), Qt::PopupFocusReason},
            {QStringLiteral("menubar"), Qt::MenuBarFocusReason},
            {QStringLiteral("other"), Qt::OtherFocusReason},
            {QStringLiteral("mouse"), Qt::MouseFocusReason}};
        if (!reasons.contains(words[2]))
            return false;
        lists.listNamed(words[1])->setFocus(reasons.value(words[2]));
    } else if (verb == QLatin1String("choose")) {
        Lists::fill(lists.notInstalled, QStringLiteral("c"), 2);
        lists.keeper->turnTo(lists.notInstalled);
    } else if (verb == QLatin1String("fill") && words.size() == 2) {
        Lists::fill(lists.listNamed(words[1]), QStringLiteral("f"), 3);
    } else if (verb == QLatin1String("remove") && words.size() == 3) {
        FontListWidget *list = lists.listNamed(words[1]);
        const int row = words[2].toInt();
        if (row >= list->count())
            return false;
        delete list->takeItem(row);
    } else if (verb == QLatin1String("empty") && words.size() == 2) {
        FontListWidget *list = lists.listNamed(words[1]);
        while (list->count() > 0)
            delete list->takeItem(0);
    } else {
        return false;
    }
    // What the keeper settles after an event, it settles from the event loop.
    QCoreApplication::processEvents();
    return true;
}

QString fontOf(const QListWidgetItem *item)
{
    return item ? item->data(FontListWidget::FontPathRole).toString() : QString();
}

// Why the lists break the rule, empty when they keep it: exactly one item of the two lists is
// highlighted, it is the drawn one, its list has the keyboard focus or the focus is outside both,
// and the context menu acts on it; or none is highlighted, nothing is drawn and the context menu
// has nothing to act on.
QString brokenRule(Lists &lists)
{
    const QList<QListWidgetItem *> highlighted =
        lists.notInstalled->selectedItems() + lists.installed->selectedItems();
    FontListWidget *focused = nullptr;
    for (FontListWidget *list : {lists.notInstalled, lists.installed})
        if (list->hasFocus())
            focused = list;
    FontListWidget *actedOn = lists.keeper->listActedOn();
    if (actedOn != focused)
        return QStringLiteral("the menu acts on a list without the focus");
    if (highlighted.size() > 1)
        return QStringLiteral("%1 items highlighted").arg(highlighted.size());
    if (highlighted.isEmpty()) {
        if (!lists.drawn.isEmpty())
            return QStringLiteral("nothing highlighted, %1 drawn").arg(lists.drawn);
        if (actedOn && actedOn->currentItem())
            return QStringLiteral("nothing highlighted, the menu acts on %1")
                .arg(fontOf(actedOn->currentItem()));
        return QString();
    }
    QListWidgetItem *item = highlighted.first();
    FontListWidget *holder =
        item->listWidget() == lists.notInstalled ? lists.notInstalled : lists.installed;
    if (fontOf(item) != lists.drawn)
        return QStringLiteral("%1 highlighted, %2 drawn").arg(fontOf(item), lists.drawn);
    if (holder->currentItem() != item)
        return QStringLiteral("%1 highlighted but not current").arg(fontOf(item));
    if (focused && focused != holder)
        return QStringLiteral("%1 highlighted, the focus in the other list").arg(fontOf(item));
    return QString();
}

} // namespace

// The owner of the lists' highlight, the drawn font and the font the context menu acts on,
// against its rule over sequences of the events that Qt delivers.
class TestSelectionKeeper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySequenceKeepsTheRule_data();
    void everySequenceKeepsTheRule();
    void randomSequencesKeepTheRule();
};

void TestSelectionKeeper::initTestCase()
{
    // Nothing to set up: the lists are filled by hand.
}

void TestSelectionKeeper::everySequenceKeepsTheRule_data()
{
    QTest::addColumn<QStringList>("steps");
    // "not-installed 1": the font highlighted, drawn and acted on at the end; "none" for none.
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const char *steps, const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(steps).split(QStringLiteral(", "))
                            << QString::fromLatin1(expected);
    };
    row("start", "focus away", "installed 0");
    row("click a row", "click not-installed 1", "not-installed 1");
    row("click the other list's row", "click not-installed 1, click installed 2", "installed 2");
    row("click the empty part", "click not-installed 1, click installed free", "installed 0");
    row("click back on the unhighlighted current row",
        "click not-installed 1, click installed 2, click not-installed 1", "not-installed 1");
    // A right click turns to its list as a left click does, before its menu is built.
    row("right click a row", "right not-installed 2", "not-installed 2");
    row("right click the other list's row", "click not-installed 1, right installed 2",
        "installed 2");
    row("R1: right click the empty part of the other list",
        "click not-installed 0, right installed free", "installed 0");
    row("right click the empty part of the list in use",
        "click not-installed 1, right not-installed free", "not-installed 1");
    row("right click a row, the focus outside the lists",
        "click not-installed 1, focus away, right installed 1", "installed 1");
    row("Menu key in the list in use", "click not-installed 1, menukey", "not-installed 1");
    row("Shift+F10 in the list in use", "click installed 2, shift+f10", "installed 2");
    // Every reason the focus enters a list counts as turning to it.
    for (const char *reason :
         {"tab", "backtab", "shortcut", "active", "popup", "menubar", "other", "mouse"}) {
        QTest::newRow(qPrintable(QStringLiteral("focus in for %1").arg(QLatin1String(reason))))
            << QStringList{QStringLiteral("click not-installed 1"),
                           QStringLiteral("focus installed ") + QLatin1String(reason)}
            << QStringLiteral("installed 0");
    }
    row("focus in with no current row",
        "click installed 1, fill not-installed, focus not-installed tab", "not-installed 0");
    row("the list in use filled again", "click installed 1, fill installed", "installed 0");
    // R3: the window manager hands the focus back to the list that had it before the dialog.
    row("R3: a folder chosen, the focus given back, the Menu key",
        "click installed 1, choose, focus installed active, menukey", "installed 1");
    row("a folder chosen", "click installed 1, choose", "not-installed 0");
    row("a folder chosen, the focus given back to its list",
        "click installed 1, choose, focus not-installed active", "not-installed 0");
    row("the drawn row removed", "click installed 1, remove installed 1", "installed 1");
    row("the drawn last row removed", "click installed 2, remove installed 2", "installed 1");
    row("another row removed", "click installed 2, remove installed 0", "installed 1");
    row("every row of the list in use removed", "click installed 1, empty installed", "none");
    row("turning to an empty list", "empty installed, click not-installed 1, focus installed tab",
        "none");
    row("right click on an empty list",
        "empty installed, click not-installed 1, right installed free", "none");
    row("from an empty list to the other",
        "empty installed, focus installed tab, click not-installed 2", "not-installed 2");
}

void TestSelectionKeeper::everySequenceKeepsTheRule()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    Lists lists;
    QVERIFY(showActive(lists));
    for (const QString &step : steps) {
        QVERIFY2(play(lists, step), qPrintable(step));
        QVERIFY2(lists.brokenAtMenu.isEmpty(),
                 qPrintable(QStringLiteral("menu of \"%1\": %2")
                                .arg(step, lists.brokenAtMenu.join(QStringLiteral("; ")))));
        const QString broken = brokenRule(lists);
        QVERIFY2(broken.isEmpty(),
                 qPrintable(QStringLiteral("after \"%1\": %2").arg(step, broken)));
    }
    const QList<QListWidgetItem *> highlighted =
        lists.notInstalled->selectedItems() + lists.installed->selectedItems();
    QString now = QStringLiteral("none");
    if (!highlighted.isEmpty()) {
        QListWidgetItem *item = highlighted.first();
        now = QStringLiteral("%1 %2")
                  .arg(item->listWidget() == lists.notInstalled ? "not-installed" : "installed")
                  .arg(item->listWidget()->row(item));
    }
    QCOMPARE(now, expected);
}

// The same rule over seeded random sequences of the same steps.
void TestSelectionKeeper::randomSequencesKeepTheRule()
{
    const QStringList fixed = {QStringLiteral("menukey"),
                               QStringLiteral("shift+f10"),
                               QStringLiteral("focus away"),
                               QStringLiteral("choose"),
                               QStringLiteral("fill installed"),
                               QStringLiteral("empty installed"),
                               QStringLiteral("empty not-installed")};
    const QStringList reasons = {QStringLiteral("tab"),      QStringLiteral("backtab"),
                                 QStringLiteral("shortcut"), QStringLiteral("active"),
                                 QStringLiteral("popup"),    QStringLiteral("other"),
                                 QStringLiteral("mouse")};
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        Lists lists;
        QVERIFY(showActive(lists));
        QStringList steps;
        for (int number = 0; number < 40; ++number) {
            const QString list =
                random.bounded(2) ? QStringLiteral("not-installed") : QStringLiteral("installed");
            QString step;
            switch (random.bounded(6)) {
            case 0:
            case 1:
                step = QStringLiteral("click %1 %2").arg(list).arg(random.bounded(4));
                break;
            case 2:
                step = QStringLiteral("right %1 %2").arg(list).arg(random.bounded(4));
                break;
            case 3:
                step = QStringLiteral("focus %1 %2")
                           .arg(list, reasons.at(random.bounded(int(reasons.size()))));
                break;
            case 4:
                step = QStringLiteral("remove %1 %2").arg(list).arg(random.bounded(3));
                break;
            default:
                // Now and then a list is emptied, which the next choice of a folder fills again.
                step = fixed.at(random.bounded(int(fixed.size())));
                if (step.startsWith(QLatin1String("empty")) && random.bounded(4) != 0)
                    step = QStringLiteral("choose");
                break;
            }
            // A row beyond the list's end is its empty part.
            const QStringList words = step.split(QLatin1Char(' '));
            if (words.size() == 3 &&
                (words[0] == QLatin1String("click") || words[0] == QLatin1String("right")) &&
                words[2].toInt() >= lists.listNamed(list)->count())
                step = QStringLiteral("%1 %2 free").arg(words[0], list);
            steps << step;
            if (!play(lists, step)) {
                steps.last() += QStringLiteral(" (skipped)");
                continue;
            }
            const QString broken = lists.brokenAtMenu.isEmpty() ? brokenRule(lists)
                                                                : QStringLiteral("at the menu: ") +
                                                                      lists.brokenAtMenu.first();
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2: %3")
                                    .arg(seed)
                                    .arg(steps.join(QStringLiteral(", ")), broken)));
        }
    }
}

QUIBRON_TEST_MAIN(TestSelectionKeeper)
#include "tst_selectionkeeper.moc"
