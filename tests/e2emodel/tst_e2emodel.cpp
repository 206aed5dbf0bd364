#include "testing/xdriver/findtool.h"
#include "testing/xdriver/viewerdriver.h"
#include "testing/xdriver/windowmanager.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRect>
#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The lists' viewports within the main window, and the column in them that no item text
// reaches: a highlighted row is a run of the highlight colour there.
const QRect notInstalledViewport(10, 79, 328, 196);
const QRect installedViewport(10, 303, 328, 196);
constexpr int probeX = 250;
// The folder button, which opens the folder dialog on press.
const QPoint folderButton(326, 59);
bool isNear(QRgb pixel, int red, int green, int blue, int within)
{
    return qAbs(qRed(pixel) - red) <= within && qAbs(qGreen(pixel) - green) <= within &&
           qAbs(qBlue(pixel) - blue) <= 2 * within;
}
// The window's highlight in a list with the keyboard focus while the window is active (drawn as
// a slight gradient), and otherwise.
bool isActiveHighlight(QRgb pixel)
{
    return isNear(pixel, 49, 106, 197, 14);
}
bool isInactiveHighlight(QRgb pixel)
{
    return isNear(pixel, 236, 233, 216, 4);
}
// Anything drawn in the probe column outside a highlighted row: the list's background is white
// and no item text reaches the column, so it is the frame that marks the current row of the list
// with the keyboard focus.
bool isFrame(QRgb pixel)
{
    return qRed(pixel) < 200 || qGreen(pixel) < 200 || qBlue(pixel) < 200;
}

// How long the viewer may take to settle after one step (a sanitizer build is slow), and how
// long its trace must stay unchanged for it to count as settled.
constexpr int settleMs = 15000;
constexpr int quietMs = 100;
// How long a menu may take to appear when it comes at all, and an error dialog once the trace
// has said its message (it is shown on the spot; most messages are of a drawing whose failure
// the user has already seen, and show nothing).
constexpr int menuMs = 1000;
constexpr int dialogMs = 300;

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The font files that the walk's folders are made of.
QStringList walkFonts()
{
    const QString ttf = QStringLiteral(QUIBRON_TEST_TRUETYPE_DIR "/");
    return {ttf + QStringLiteral("DejaVuSans.ttf"), ttf + QStringLiteral("DejaVuSerif.ttf"),
            ttf + QStringLiteral("DejaVuSansMono.ttf"),
            ttf + QStringLiteral("DejaVuSerif-Bold.ttf"),
            ttf + QStringLiteral("DejaVuSans-Bold.ttf")};
}

// What the screen and the trace say after a step.
struct Observation
{
    // "not-installed 2", "installed 0": every highlighted row.
    QStringList highlighted;
    // Those of them drawn in the inactive colour.
    QStringList inactive;
    // "not-installed", "installed": the lists that show a focus frame away from their highlighted
    // row.
    QStringList framed;
    // Whether the main window has the X input focus.
    bool windowActive = false;
    // The font the trace says was drawn last; empty for none.
    QString drawn;
};

// Where the walk knows the keyboard focus to be after its last step.
enum class Focus
{
    InList,
    Outside,
    Unknown
};

} // namespace

// A model-based test of the viewer: a seeded random walk through what a user does (clicks on
// rows and below them, the arrow keys, Home and End, Tab, the mnemonics, typing, the folder
// dialog, context menus opened by a right click on rows and below them or by the Menu key and
// closed with Escape, install and remove through them, the About dialog, the focus going away
// and coming back), checking after every step, from outside the program, the rule that one row
// of the two lists is highlighted on the screen and the trace says its font is the one drawn, or
// no row is and the trace says no font is drawn; that while the window is active and the
// keyboard is in a list the row is highlighted in the active colour and no other list shows the
// focus frame; that a menu's opening draws no font but the one highlighted; and that install and
// remove act on the font highlighted when the menu opened, and on nothing when none was.
// QUIBRON_MODEL_SEED and QUIBRON_MODEL_STEPS replay a walk; QUIBRON_MODEL_WINDOW_MANAGER=openbox
// walks under openbox rather than on the bare server.
class ModelWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sequences_data();
    void sequences();
    void walk();

private:
    bool putFonts();
    bool restart();
    bool step(int number, const QString &scripted = QString());
    bool act(const QString &action);
    bool settle(Observation *observation);
    bool observe(Observation *observation);
    void readTrace();
    QString ruleBroken(const Observation &observation) const;
    bool handleDialogs();
    bool focusBack();
    bool clickAt(const QPoint &point, int button = 1);
    bool chooseFolder();
    bool menuEntry(const QString &action);
    bool waitUntilQuiet();
    QStringList installedFiles() const;
    bool isViewable(const QString &window) const;
    QString rowPoint(bool inNotInstalled, int row, QPoint *point) const;

    QString artefacts() const;

    std::optional<ViewerDriver> driver;
    std::optional<WindowManager> windowManager;
    bool underWindowManager = false;
    QRandomGenerator random;
    quint32 seed = 0;
    QString importProgram;
    QString xwininfoProgram;
    QString rootWindow;
    int rowHeight = 0;
    QStringList steps;

    // What the trace has said so far: the lists' fonts in their order and the font drawn.
    qint64 traceOffset = 0;
    QString tracedFolder;
    QStringList filling;
    QStringList notInstalledRows;
    QStringList installedRows;
    QString drawn;
    int errors = 0;
    QStringList folders;
    // Every font path that the trace said was drawn during the step.
    QStringList drawnDuringStep;
    Focus focus = Focus::Unknown;
    // What a menu's entry was chosen on: the font drawn once the menu had opened, and the
    // installed font files then; empty when no entry was chosen.
    std::optional<QString> actedOn;
    QStringList installedBefore;
};

QString ModelWalk::artefacts() const
{
    return QStringLiteral(QUIBRON_E2E_ARTEFACTS) +
           (underWindowManager ? QStringLiteral("/openbox") : QStringLiteral("/bare"));
}

void ModelWalk::initTestCase()
{
    underWindowManager =
        qEnvironmentVariable("QUIBRON_MODEL_WINDOW_MANAGER") == QLatin1String("openbox");
    seed = quint32(environmentNumber("QUIBRON_MODEL_SEED", 2121));
    random.seed(seed);
    driver.emplace(artefacts());

    const QStringList fonts = walkFonts();
    QUIBRON_REQUIRE_FONT_FILES(fonts);
    QString error;
    importProgram = findTool(QStringLiteral("import"), QStringLiteral("imagemagick"), &error);
    QVERIFY2(!importProgram.isEmpty(), qPrintable(error));
    QVERIFY2(driver->setUp({QStringLiteral("one"), QStringLiteral("two")}),
             qPrintable(driver->why()));
    folders = {driver->at(QStringLiteral("one")), driver->at(QStringLiteral("two"))};
    QVERIFY(putFonts());

    xwininfoProgram = findTool(QStringLiteral("xwininfo"), QStringLiteral("x11-utils"), &error);
    QVERIFY2(!xwininfoProgram.isEmpty(), qPrintable(error));
    QByteArray root;
    QVERIFY2(driver->display().run(xwininfoProgram, {QStringLiteral("-root")}, &root, &error) == 0,
             qPrintable(error));
    rootWindow = QString::fromLatin1(root)
                     .section(QStringLiteral("Window id: "), 1)
                     .section(QLatin1Char(' '), 0, 0);
    QVERIFY2(!rootWindow.isEmpty(), root.constData());

    if (underWindowManager) {
        windowManager.emplace(driver->display());
        QVERIFY2(windowManager->start(driver->at(QStringLiteral("home")),
                                      driver->artefact(QStringLiteral("openbox.log")), &error),
                 qPrintable(error));
    }
}

// The fonts and settings of a fresh start. Names in the lists' order; one font of the first
// folder cannot be drawn.
bool ModelWalk::putFonts()
{
    const QStringList fonts = walkFonts();
    QDir installed(driver->fontsFolder());
    for (const QString &name : installed.entryList(QDir::Files))
        installed.remove(name);
    const auto put = [](const QString &from, const QString &to) {
        QFile::remove(to);
        return QFile::copy(from, to);
    };
    QFile broken(driver->at(QStringLiteral("one/k3-broken.ttf")));
    if (!put(fonts[0], driver->fontsFolder() + QStringLiteral("/a0.ttf")) ||
        !put(fonts[1], driver->fontsFolder() + QStringLiteral("/b1.ttf")) ||
        !put(fonts[2], driver->fontsFolder() + QStringLiteral("/c2.ttf")) ||
        !put(fonts[3], driver->at(QStringLiteral("one/k0.ttf"))) ||
        !put(fonts[4], driver->at(QStringLiteral("one/k1.ttf"))) ||
        !put(fonts[0], driver->at(QStringLiteral("one/k2.ttf"))) ||
        !broken.open(QIODevice::WriteOnly) || broken.write(QByteArray(4096, '\x5a')) != 4096 ||
        !put(fonts[1], driver->at(QStringLiteral("two/m0.ttf"))) ||
        !put(fonts[2], driver->at(QStringLiteral("two/m1.ttf"))))
        return false;
    broken.close();

    QFile::remove(driver->settingsFile());
    QSettings settings(driver->settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastFolder"), folders.first());
    settings.setValue(QStringLiteral("sampleText"), QStringLiteral("Quibron"));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// A fresh start of the viewer, with the fonts and settings of the first, read from its trace.
bool ModelWalk::restart()
{
    driver->kill();
    if (!putFonts()) {
        driver->setWhy(QStringLiteral("the fonts of a fresh start cannot be put in place"));
        return false;
    }
    traceOffset = driver->traceEnd();
    tracedFolder.clear();
    filling.clear();
    notInstalledRows.clear();
    installedRows.clear();
    drawn.clear();
    focus = Focus::Unknown;
    if (!driver->start())
        return false;
    Observation start;
    if (!settle(&start))
        return false;
    if (rowHeight == 0) {
        driver->setWhy(QStringLiteral("no highlighted row at the start"));
        return false;
    }
    const QString broken = ruleBroken(start);
    if (!broken.isEmpty()) {
        driver->setWhy(QStringLiteral("at the start: ") + broken);
        return false;
    }
    return true;
}

void ModelWalk::sequences_data()
{
    QTest::addColumn<QStringList>("actions");

    // Found by hand: a font that nobody highlighted was removed.
    QTest::newRow("R1: the empty part of the installed list, a folder's font in view")
        << QStringList{QStringLiteral("click not-installed 0"),
                       QStringLiteral("remove by mouse free")};
    QTest::newRow("R3: the Menu key after a folder was chosen")
        << QStringList{QStringLiteral("click installed 1"), QStringLiteral("choose folder 1"),
                       QStringLiteral("remove by key")};
    QTest::newRow("the empty part of the not-installed list, an installed font in view")
        << QStringList{QStringLiteral("click installed 2"),
                       QStringLiteral("install by mouse free")};
    QTest::newRow("menus closed with Escape") << QStringList{
        QStringLiteral("click not-installed 1"), QStringLiteral("menu installed free"),
        QStringLiteral("menu not-installed 2"), QStringLiteral("choose folder 0"),
        QStringLiteral("menu key")};
}

// Sequences from a fresh start, checked as the walk checks its steps.
void ModelWalk::sequences()
{
    QFETCH(QStringList, actions);
    QVERIFY2(restart(), qPrintable(driver->why()));
    steps.clear();
    for (int number = 1; number <= actions.size(); ++number) {
        if (!step(number, actions.at(number - 1))) {
            driver->screenshot(QStringLiteral("failure"));
            QFAIL(qPrintable(
                QStringLiteral("step %1 (%2): %3").arg(number).arg(steps.last(), driver->why())));
        }
    }
}

void ModelWalk::cleanupTestCase()
{
    if (!driver)
        return;
    QFile log(driver->artefact(QStringLiteral("steps.txt")));
    if (log.open(QIODevice::WriteOnly))
        log.write(steps.join(QLatin1Char('\n')).toUtf8() + '\n');
    driver->kill();
    if (windowManager)
        windowManager->stop();
    driver->tearDown();
}

void ModelWalk::walk()
{
    const int count = environmentNumber("QUIBRON_MODEL_STEPS", 200);
    QElapsedTimer clock;
    clock.start();

    // The start: the first installed font, highlighted and drawn; its row gives the rows' height.
    QVERIFY2(restart(), qPrintable(driver->why()));
    steps.clear();

    for (int number = 1; number <= count; ++number) {
        if (!step(number)) {
            driver->screenshot(QStringLiteral("failure"));
            QFAIL(qPrintable(QStringLiteral("seed %1, step %2 (%3): %4; replay with "
                                            "QUIBRON_MODEL_SEED=%1 QUIBRON_MODEL_STEPS=%2; the "
                                            "steps are in %5")
                                 .arg(seed)
                                 .arg(number)
                                 .arg(steps.last(), driver->why(),
                                      driver->artefact(QStringLiteral("steps.txt")))));
        }
    }
    driver->screenshot(QStringLiteral("end"));
    qInfo("%d steps, seed %u, %s: %.1f s", count, seed,
          underWindowManager ? "openbox" : "bare server", clock.elapsed() / 1000.0);
}

// One random action (or the one given), then the check.
bool ModelWalk::step(int number, const QString &scripted)
{
    struct Choice
    {
        const char *action;
        int weight;
    };
    static const Choice choices[] = {{"click not-installed", 10},
                                     {"click installed", 10},
                                     {"click not-installed free", 3},
                                     {"click installed free", 3},
                                     {"Up", 5},
                                     {"Down", 6},
                                     {"Home", 3},
                                     {"End", 3},
                                     {"Tab", 4},
                                     {"shift+Tab", 4},
                                     {"alt+i", 3},
                                     {"alt+n", 2},
                                     {"alt+s", 2},
                                     {"type", 8},
                                     {"BackSpace", 2},
                                     {"letter", 3},
                                     {"choose folder", 3},
                                     {"install by mouse", 3},
                                     {"install by key", 2},
                                     {"remove by mouse", 3},
                                     {"remove by key", 2},
                                     {"about", 2},
                                     {"focus away and back", 3},
                                     {"menu not-installed", 3},
                                     {"menu installed", 3},
                                     {"menu key", 3}};
    QString action = scripted;
    if (!action.isEmpty()) {
    } else if (number == 1) {
        // A first click before anything else, into a window that nothing may have activated.
        action = random.bounded(2) ? QStringLiteral("click not-installed")
                                   : QStringLiteral("click installed");
    } else {
        int total = 0;
        for (const Choice &choice : choices)
            total += choice.weight;
        int pick = random.bounded(total);
        for (const Choice &choice : choices) {
            if (pick < choice.weight) {
                action = QString::fromLatin1(choice.action);
                break;
            }
            pick -= choice.weight;
        }
    }
    // The row of a click is drawn now, so that the walk stays one sequence per seed; a right
    // click lands below the rows now and then.
    if (scripted.isEmpty()) {
        if (action.startsWith(QLatin1String("click")) && !action.endsWith(QLatin1String("free")))
            action += QLatin1Char(' ') + QString::number(random.bounded(8));
        if (action == QLatin1String("choose folder"))
            action += QLatin1Char(' ') + QString::number(random.bounded(int(folders.size())));
        if (action.endsWith(QLatin1String("by mouse")) ||
            action == QLatin1String("menu not-installed") ||
            action == QLatin1String("menu installed")) {
            const int row = int(random.bounded(10));
            action += row >= 8 ? QStringLiteral(" free") : QLatin1Char(' ') + QString::number(row);
        }
    }
    steps << QStringLiteral("%1: %2").arg(number).arg(action);

    QElapsedTimer clock;
    clock.start();
    drawnDuringStep.clear();
    actedOn.reset();
    if (!act(action))
        return false;
    Observation observation;
    if (!settle(&observation))
        return false;
    steps.last() += QStringLiteral(" (%1 ms)").arg(clock.elapsed());
    QString broken = ruleBroken(observation);
    // Opening a menu draws the font it acts on, which is the one highlighted, or nothing.
    if (broken.isEmpty() && action.startsWith(QLatin1String("menu"))) {
        for (const QString &path : std::as_const(drawnDuringStep))
            if (path != observation.drawn)
                broken = QStringLiteral("the menu drew %1, %2 is highlighted")
                             .arg(path.isEmpty() ? QStringLiteral("nothing") : path,
                                  observation.drawn.isEmpty() ? QStringLiteral("nothing")
                                                              : observation.drawn);
    }
    // An entry acts on the font highlighted when its menu opened, and on nothing else.
    if (broken.isEmpty() && actedOn) {
        const QStringList now = installedFiles();
        for (const QString &name : std::as_const(installedBefore))
            if (!now.contains(name) && driver->fontsFolder() + QLatin1Char('/') + name != *actedOn)
                broken = QStringLiteral("%1 removed, %2 was highlighted")
                             .arg(name, actedOn->isEmpty() ? QStringLiteral("nothing") : *actedOn);
        for (const QString &name : now)
            if (!installedBefore.contains(name) &&
                (actedOn->isEmpty() || QFileInfo(*actedOn).fileName() != name ||
                 QFileInfo(*actedOn).path() == driver->fontsFolder()))
                broken = QStringLiteral("%1 installed, %2 was highlighted")
                             .arg(name, actedOn->isEmpty() ? QStringLiteral("nothing") : *actedOn);
    }
    if (broken.isEmpty())
        return true;
    driver->setWhy(broken);
    return false;
}

QStringList ModelWalk::installedFiles() const
{
    return QDir(driver->fontsFolder()).entryList(QDir::Files, QDir::Name);
}

QString ModelWalk::rowPoint(bool inNotInstalled, int row, QPoint *point) const
{
    const QRect &viewport = inNotInstalled ? notInstalledViewport : installedViewport;
    const int rows = int((inNotInstalled ? notInstalledRows : installedRows).size());
    if (row < 0) {
        // Below the rows, or nothing when they fill the list.
        const int y = viewport.top() + rows * rowHeight + 8;
        if (y >= viewport.bottom() - 2)
            return QString();
        *point = QPoint(probeX, y);
        return QStringLiteral("free");
    }
    if (rows == 0)
        return QString();
    row %= rows;
    *point = QPoint(probeX - 100, viewport.top() + row * rowHeight + rowHeight / 2);
    return QString::number(row);
}

bool ModelWalk::clickAt(const QPoint &point, int button)
{
    return driver->xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                            driver->mainWindow(), QString::number(point.x()),
                            QString::number(point.y()), QStringLiteral("click"),
                            QString::number(button)});
}

bool ModelWalk::act(const QString &action)
{
    const QStringList words = action.split(QLatin1Char(' '));
    // Where the keyboard is now: a click or a mnemonic puts it into a list or out of them, and
    // the walk does not follow Tab through the window.
    if (action == QLatin1String("alt+i") || words.first() == QLatin1String("choose"))
        focus = Focus::InList;
    else if (action == QLatin1String("alt+s") || action == QLatin1String("alt+n") ||
             action == QLatin1String("type"))
        focus = Focus::Outside;
    else if (action == QLatin1String("Tab") || action == QLatin1String("shift+Tab"))
        focus = Focus::Unknown;
    if (words.first() == QLatin1String("click")) {
        const bool inNotInstalled = words.at(1) == QLatin1String("not-installed");
        QPoint point;
        const bool free = words.at(2) == QLatin1String("free");
        if (rowPoint(inNotInstalled, free ? -1 : words.at(2).toInt(), &point).isEmpty())
            return true;
        focus = Focus::InList;
        return clickAt(point);
    }
    if (action == QLatin1String("type"))
        return driver->key({QStringLiteral("alt+s"), QStringLiteral("End"),
                            QString(QChar(u'a' + random.bounded(26)))});
    if (action == QLatin1String("letter"))
        return driver->key({QString(QChar(u'a' + random.bounded(26)))});
    if (words.first() == QLatin1String("choose"))
        return chooseFolder();
    if (words.first() == QLatin1String("install") || words.first() == QLatin1String("remove") ||
        words.first() == QLatin1String("menu"))
        return menuEntry(action);
    if (action == QLatin1String("about")) {
        if (!driver->openHelpMenu() || !driver->chooseAbout() || !driver->closeAbout())
            return false;
        return focusBack();
    }
    if (action == QLatin1String("focus away and back")) {
        if (!driver->xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), rootWindow}))
            return false;
        QTest::qWait(quietMs);
        return focusBack();
    }
    return driver->key({action});
}

// As the user would click the window again to go on working in it.
bool ModelWalk::focusBack()
{
    return underWindowManager ? driver->activate(driver->mainWindow()) : driver->focusMainWindow();
}

bool ModelWalk::chooseFolder()
{
    const QString folder = folders.at(steps.last().section(QLatin1Char(' '), -1).toInt());
    if (!clickAt(folderButton))
        return false;
    QStringList dialogs;
    const QStringList title = {QStringLiteral("--name"), QStringLiteral("^Find Directory$")};
    if (!waitFor([&] { return !(dialogs = driver->visibleWindows(title)).isEmpty(); })) {
        driver->setWhy(QStringLiteral("the folder dialog did not open"));
        return false;
    }
    if (!(underWindowManager ? driver->activate(dialogs.first())
                             : driver->xdotool({QStringLiteral("windowfocus"),
                                                QStringLiteral("--sync"), dialogs.first()})))
        return false;
    if (!driver->key({QStringLiteral("ctrl+a")}) ||
        !driver->xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), folder}) ||
        !driver->key({QStringLiteral("Return")}))
        return false;
    if (!waitFor([&] { return driver->visibleWindows(title).isEmpty(); })) {
        driver->setWhy(QStringLiteral("the folder dialog did not take %1").arg(folder));
        return false;
    }
    return focusBack();
}

// A right click on a row or below the rows ("remove by mouse 3", "menu not-installed free"), or the
// Menu key wherever the focus is ("install by key", "menu key"); then, to install in the
// not-installed list or remove in the installed one, the menu's entry when the menu has one, or
// Escape for "menu".
bool ModelWalk::menuEntry(const QString &action)
{
    const QStringList words = action.split(QLatin1Char(' '));
    const bool byKey = words.last() == QLatin1String("key");
    const bool choose = words.first() != QLatin1String("menu");
    if (byKey) {
        if (!driver->key({QStringLiteral("Menu")}))
            return false;
    } else {
        const bool inNotInstalled = choose ? words.first() == QLatin1String("install")
                                           : words.at(1) == QLatin1String("not-installed");
        const QString where = words.last();
        QPoint point;
        if (rowPoint(inNotInstalled, where == QLatin1String("free") ? -1 : where.toInt(), &point)
                .isEmpty())
            return true;
        focus = Focus::InList;
        if (!clickAt(point, 3))
            return false;
    }
    // A menu without entries (the Menu key outside the lists) does not open.
    QString popup;
    if (!driver->waitForPopup(&popup, QString(), menuMs))
        return true;
    const auto gone = [&] { return !isViewable(popup); };
    if (!choose)
        return driver->key({QStringLiteral("Escape")}) && waitFor(gone, menuMs);
    // The menu's entry acts on what is drawn once the menu has opened.
    if (!waitUntilQuiet())
        return false;
    actedOn = drawn;
    installedBefore = installedFiles();
    if (!driver->key({QStringLiteral("Down"), QStringLiteral("Return")}))
        return false;
    // An error dialog may follow the menu; only the menu is waited for. A disabled entry
    // leaves the menu open.
    if (waitFor(gone, menuMs))
        return true;
    return driver->key({QStringLiteral("Escape")}) && waitFor(gone, menuMs);
}

// Until the trace has not changed for a while.
bool ModelWalk::waitUntilQuiet()
{
    const QDeadlineTimer deadline(settleMs);
    QElapsedTimer quiet;
    quiet.start();
    qint64 offset = traceOffset;
    while (quiet.elapsed() < quietMs) {
        if (deadline.hasExpired()) {
            driver->setWhy(
                QStringLiteral("the viewer did not settle within %1 s").arg(settleMs / 1000));
            return false;
        }
        QTest::qWait(30);
        readTrace();
        if (traceOffset != offset) {
            offset = traceOffset;
            quiet.restart();
        }
    }
    return true;
}

bool ModelWalk::isViewable(const QString &window) const
{
    QByteArray output;
    QString error;
    driver->display().run(xwininfoProgram, {QStringLiteral("-id"), window}, &output, &error);
    return output.contains("IsViewable");
}

void ModelWalk::readTrace()
{
    const QStringList entries = driver->traceSince(traceOffset);
    // traceSince leaves out the line still being written; the offset moves past whole lines.
    for (const QString &entry : entries) {
        traceOffset += QByteArray("yyyy-MM-dd hh:mm:ss.zzz->").size() + entry.toUtf8().size() + 1;
        const QString label = entry.section(QStringLiteral(": "), 0, 0);
        const QString value = entry.section(QStringLiteral(": "), 1);
        if (label == QLatin1String("folder-0")) {
            tracedFolder = value;
            filling.clear();
        } else if (label == QLatin1String("data-1")) {
            filling << value;
        } else if (label == QLatin1String("folder-1") && value == tracedFolder) {
            (QFileInfo(value) == QFileInfo(driver->fontsFolder()) ? installedRows
                                                                  : notInstalledRows) = filling;
        } else if (label == QLatin1String("selectedFont") ||
                   label.startsWith(QLatin1String("selectedFont-"))) {
            drawn = value;
            if (label != QLatin1String("selectedFont"))
                drawnDuringStep << value;
        } else if (label == QLatin1String("error()")) {
            ++errors;
        }
    }
    // A removal takes out its row without a fill.
    installedRows.erase(
        std::remove_if(installedRows.begin(), installedRows.end(),
                       [](const QString &path) { return !QFileInfo::exists(path); }),
        installedRows.end());
}

bool ModelWalk::observe(Observation *observation)
{
    readTrace();
    // Uncompressed: the picture is taken at every step.
    const QString file = driver->artefact(QStringLiteral("now.ppm"));
    QString error;
    if (driver->display().run(
            importProgram,
            {QStringLiteral("-window"), driver->mainWindow(), QStringLiteral("ppm:") + file},
            nullptr, &error) != 0) {
        driver->setWhy(error);
        return false;
    }
    const QImage shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        driver->setWhy(QStringLiteral("the window's picture cannot be read"));
        return false;
    }
    observation->highlighted.clear();
    observation->inactive.clear();
    observation->framed.clear();
    for (const bool inNotInstalled : {true, false}) {
        const QRect &viewport = inNotInstalled ? notInstalledViewport : installedViewport;
        const QString name =
            inNotInstalled ? QStringLiteral("not-installed") : QStringLiteral("installed");
        int run = 0;
        int inactiveRun = 0;
        QList<int> framePixels;
        QList<QPair<int, int>> runs;
        // The viewport's edge rows belong to the list's frame.
        for (int y = viewport.top() + 1; y <= viewport.bottom(); ++y) {
            const QRgb pixel = y < viewport.bottom() ? shot.pixel(probeX, y) : qRgb(255, 255, 255);
            if (y < viewport.bottom() && (isActiveHighlight(pixel) || isInactiveHighlight(pixel))) {
                ++run;
                inactiveRun += isInactiveHighlight(pixel) ? 1 : 0;
                continue;
            }
            if (isFrame(pixel))
                framePixels << y;
            if (run > 10) {
                if (rowHeight == 0)
                    rowHeight = run;
                const int top = y - run - viewport.top();
                const QString row =
                    QStringLiteral("%1 %2").arg(name).arg((top + rowHeight / 2) / rowHeight);
                observation->highlighted << row;
                if (inactiveRun * 2 > run)
                    observation->inactive << row;
                runs.append({y - run, y - 1});
            }
            run = 0;
            inactiveRun = 0;
        }
        // The highlighted row's own edges are not the frame of another row.
        const auto nearRun = [&runs](int y) {
            for (const auto &range : std::as_const(runs))
                if (y >= range.first - 3 && y <= range.second + 3)
                    return true;
            return false;
        };
        // Nor is the list's own border, wherever the layout put it: a frame has the list's
        // background or highlight on both sides, the border the window's grey on one.
        const auto isInside = [&shot](int y) {
            const QRgb pixel = shot.pixel(probeX, y);
            return pixel == qRgb(255, 255, 255) || isActiveHighlight(pixel) ||
                   isInactiveHighlight(pixel);
        };
        const auto between = [&isInside](int y) {
            return (isInside(y - 1) || isInside(y - 2) || isInside(y - 3)) &&
                   (isInside(y + 1) || isInside(y + 2) || isInside(y + 3));
        };
        for (const int y : std::as_const(framePixels))
            if (between(y) && !nearRun(y)) {
                observation->framed << name;
                break;
            }
    }
    QByteArray focused;
    observation->windowActive = driver->xdotool({QStringLiteral("getwindowfocus")}, &focused) &&
                                QString::fromLatin1(focused).trimmed() == driver->mainWindow();
    observation->drawn = drawn;
    return true;
}

// Waits until the viewer has stopped changing, with every error dialog closed by Return as a
// user closes it, and looks at it. Whatever the viewer draws it traces, so the trace, cheap to
// read, tells when it is quiet; the window is looked at then, and again while the rule seems
// broken, since a mend may still be queued.
bool ModelWalk::settle(Observation *observation)
{
    const QDeadlineTimer deadline(settleMs);
    int handledErrors = errors;
    bool looked = false;
    while (!deadline.hasExpired()) {
        QElapsedTimer quiet;
        quiet.start();
        qint64 offset = traceOffset;
        while (quiet.elapsed() < quietMs && !deadline.hasExpired()) {
            QTest::qWait(30);
            readTrace();
            if (traceOffset != offset) {
                offset = traceOffset;
                quiet.restart();
            }
        }
        if (errors != handledErrors) {
            if (!handleDialogs())
                return false;
            handledErrors = errors;
            continue;
        }
        if (!observe(observation))
            return false;
        if (traceOffset != offset)
            continue;
        if (ruleBroken(*observation).isEmpty())
            return true;
        // The trace goes quiet before the window has shown what it says: under load, and after
        // a dialog that covered the window, painting may take longer than any fixed number of
        // looks. The window is looked at until it keeps the rule, and it breaks the rule only
        // when it still does at the deadline.
        looked = true;
    }
    if (looked)
        return true;
    driver->setWhy(QStringLiteral("the viewer did not settle within %1 s").arg(settleMs / 1000));
    return false;
}

// The error dialog takes the keyboard when it comes: Return closes it.
bool ModelWalk::handleDialogs()
{
    // Most failures are of a drawing whose message the user has already seen.
    QString dialog;
    if (!waitFor([&] { return !(dialog = driver->errorDialog()).isEmpty(); }, dialogMs))
        return true;
    if (!driver->key({QStringLiteral("Return")}))
        return false;
    if (!waitFor([&] { return driver->errorDialog().isEmpty(); }, 5000)) {
        driver->setWhy(QStringLiteral("Return did not close the error dialog"));
        return false;
    }
    return focusBack();
}

QString ModelWalk::ruleBroken(const Observation &observation) const
{
    if (observation.highlighted.size() > 1)
        return QStringLiteral("rows highlighted: %1").arg(observation.highlighted.join(", "));
    if (observation.highlighted.isEmpty())
        return observation.drawn.isEmpty()
                   ? QString()
                   : QStringLiteral("no row highlighted, %1 drawn").arg(observation.drawn);
    const QString row = observation.highlighted.first();
    const QStringList &list =
        row.startsWith(QLatin1String("not-installed")) ? notInstalledRows : installedRows;
    const int index = row.section(QLatin1Char(' '), 1).toInt();
    const QString path = index < list.size() ? list.at(index) : QString();
    if (path.isEmpty() || path != observation.drawn)
        return QStringLiteral("%1 (%2) highlighted, %3 drawn")
            .arg(row, path,
                 observation.drawn.isEmpty() ? QStringLiteral("nothing") : observation.drawn);
    // The keyboard is in the list that holds the highlight, or outside both lists.
    const QString other = row.startsWith(QLatin1String("not-installed"))
                              ? QStringLiteral("installed")
                              : QStringLiteral("not-installed");
    if (observation.framed.contains(other))
        return QStringLiteral("%1 highlighted, the focus frame in the %2 list").arg(row, other);
    if (focus == Focus::InList && observation.windowActive && observation.inactive.contains(row))
        return QStringLiteral("%1 highlighted in the inactive colour, the window active").arg(row);
    return QString();
}

QUIBRON_TEST_GUILESS_MAIN(ModelWalk)
#include "tst_e2emodel.moc"
