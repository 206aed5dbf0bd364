#include "testing/xdriver/findtool.h"
#include "testing/xdriver/viewerdriver.h"
#include "testing/xdriver/windowmanager.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"

#include <QDeadlineTimer>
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

namespace {

// The lists' viewports within the main window, and the column in them that no item text
// reaches: a highlighted row is a run of the highlight colour there.
const QRect upperViewport(10, 79, 328, 196);
const QRect lowerViewport(10, 303, 328, 196);
constexpr int probeX = 250;
// The folder button, which opens the folder dialog on press.
const QPoint folderButton(326, 59);
// The window's highlight, with the window active (drawn as a slight gradient) and not.
bool isHighlight(QRgb pixel)
{
    const auto near = [pixel](int red, int green, int blue, int within) {
        return qAbs(qRed(pixel) - red) <= within && qAbs(qGreen(pixel) - green) <= within &&
               qAbs(qBlue(pixel) - blue) <= 2 * within;
    };
    return near(49, 106, 197, 14) || near(236, 233, 216, 4);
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

// What the screen and the trace say after a step.
struct Observation
{
    // "upper 2", "lower 0": every highlighted row.
    QStringList highlighted;
    // The font the trace says was drawn last; empty for none.
    QString drawn;
};

} // namespace

// A model-based test of the viewer: a seeded random walk through what a user does (clicks on
// rows and below them, the arrow keys, Home and End, Tab, the mnemonics, typing, the folder
// dialog, install and remove through the mouse and the Menu key, the About dialog, the focus
// going away and coming back), checking after every step, from outside the program, the rule
// that one row of the two lists is highlighted on the screen and the trace says its font is the
// one drawn, or no row is and the trace says no font is drawn.
// QUIBRON_MODEL_SEED and QUIBRON_MODEL_STEPS replay a walk; QUIBRON_MODEL_WINDOW_MANAGER=openbox
// walks under openbox rather than on the bare server.
class ModelWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void walk();

private:
    bool step(int number);
    bool act(const QString &action);
    bool settle(Observation *observation);
    bool observe(Observation *observation);
    void readTrace();
    QString ruleBroken(const Observation &observation) const;
    bool handleDialogs();
    bool focusBack();
    bool clickAt(const QPoint &point, int button = 1);
    bool chooseFolder();
    bool menuEntry(bool byKey, bool upper);
    bool isViewable(const QString &window) const;
    QString rowPoint(bool upper, int row, QPoint *point) const;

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
    QStringList upper;
    QStringList lower;
    QString drawn;
    int errors = 0;
    QStringList folders;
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

    const QString ttf = QStringLiteral(QUIBRON_TEST_TRUETYPE_DIR "/");
    const QStringList fonts = {
        ttf + QStringLiteral("DejaVuSans.ttf"), ttf + QStringLiteral("DejaVuSerif.ttf"),
        ttf + QStringLiteral("DejaVuSansMono.ttf"), ttf + QStringLiteral("DejaVuSerif-Bold.ttf"),
        ttf + QStringLiteral("DejaVuSans-Bold.ttf")};
    QUIBRON_REQUIRE_FONT_FILES(fonts);
    QString error;
    importProgram = findTool(QStringLiteral("import"), QStringLiteral("imagemagick"), &error);
    QVERIFY2(!importProgram.isEmpty(), qPrintable(error));
    QVERIFY2(driver->setUp({QStringLiteral("one"), QStringLiteral("two")}),
             qPrintable(driver->why()));

    // Names in the lists' order; one font of the first folder cannot be drawn.
    const auto put = [](const QString &from, const QString &to) {
        QFile::remove(to);
        return QFile::copy(from, to);
    };
    QVERIFY(put(fonts[0], driver->fontsFolder() + QStringLiteral("/a0.ttf")));
    QVERIFY(put(fonts[1], driver->fontsFolder() + QStringLiteral("/b1.ttf")));
    QVERIFY(put(fonts[2], driver->fontsFolder() + QStringLiteral("/c2.ttf")));
    QVERIFY(put(fonts[3], driver->at(QStringLiteral("one/k0.ttf"))));
    QVERIFY(put(fonts[4], driver->at(QStringLiteral("one/k1.ttf"))));
    QVERIFY(put(fonts[0], driver->at(QStringLiteral("one/k2.ttf"))));
    QFile broken(driver->at(QStringLiteral("one/k3-broken.ttf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();
    QVERIFY(put(fonts[1], driver->at(QStringLiteral("two/m0.ttf"))));
    QVERIFY(put(fonts[2], driver->at(QStringLiteral("two/m1.ttf"))));
    folders = {driver->at(QStringLiteral("one")), driver->at(QStringLiteral("two"))};

    QSettings settings(driver->settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastFolder"), folders.first());
    settings.setValue(QStringLiteral("sampleText"), QStringLiteral("Quibron"));
    settings.sync();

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
    QVERIFY2(driver->start(), qPrintable(driver->why()));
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
    Observation start;
    QVERIFY2(settle(&start), qPrintable(driver->why()));
    QVERIFY2(rowHeight > 0, "no highlighted row at the start");
    QVERIFY2(ruleBroken(start).isEmpty(), qPrintable(ruleBroken(start)));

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

// One random action, then the check.
bool ModelWalk::step(int number)
{
    struct Choice
    {
        const char *action;
        int weight;
    };
    static const Choice choices[] = {{"click upper", 10},
                                     {"click lower", 10},
                                     {"click upper free", 3},
                                     {"click lower free", 3},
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
                                     {"focus away and back", 3}};
    QString action;
    if (number == 1) {
        // A first click before anything else, into a window that nothing may have activated.
        action = random.bounded(2) ? QStringLiteral("click upper") : QStringLiteral("click lower");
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
    // The row of a click is drawn now, so that the walk stays one sequence per seed.
    if (action.startsWith(QLatin1String("click")) && !action.endsWith(QLatin1String("free")))
        action += QLatin1Char(' ') + QString::number(random.bounded(8));
    if (action == QLatin1String("choose folder"))
        action += QLatin1Char(' ') + QString::number(random.bounded(int(folders.size())));
    steps << QStringLiteral("%1: %2").arg(number).arg(action);

    QElapsedTimer clock;
    clock.start();
    if (!act(action))
        return false;
    Observation observation;
    if (!settle(&observation))
        return false;
    steps.last() += QStringLiteral(" (%1 ms)").arg(clock.elapsed());
    const QString broken = ruleBroken(observation);
    if (broken.isEmpty())
        return true;
    driver->setWhy(broken);
    return false;
}

QString ModelWalk::rowPoint(bool inUpper, int row, QPoint *point) const
{
    const QRect &viewport = inUpper ? upperViewport : lowerViewport;
    const int rows = int((inUpper ? upper : lower).size());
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
    if (words.first() == QLatin1String("click")) {
        const bool inUpper = words.at(1) == QLatin1String("upper");
        QPoint point;
        const bool free = words.at(2) == QLatin1String("free");
        if (rowPoint(inUpper, free ? -1 : words.at(2).toInt(), &point).isEmpty())
            return true;
        return clickAt(point);
    }
    if (action == QLatin1String("type"))
        return driver->key({QStringLiteral("alt+s"), QStringLiteral("End"),
                            QString(QChar(u'a' + random.bounded(26)))});
    if (action == QLatin1String("letter"))
        return driver->key({QString(QChar(u'a' + random.bounded(26)))});
    if (words.first() == QLatin1String("choose"))
        return chooseFolder();
    if (words.first() == QLatin1String("install") || words.first() == QLatin1String("remove"))
        return menuEntry(words.last() == QLatin1String("key"),
                         words.first() == QLatin1String("install"));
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

// Install in the upper list, remove in the lower one: a right click on a row, or the Menu key
// wherever the focus is; then the menu's entry, when the menu has one.
bool ModelWalk::menuEntry(bool byKey, bool inUpper)
{
    if (byKey) {
        if (!driver->key({QStringLiteral("Menu")}))
            return false;
    } else {
        QPoint point;
        if (rowPoint(inUpper, random.bounded(8), &point).isEmpty())
            return true;
        if (!clickAt(point, 3))
            return false;
    }
    // A menu without entries (the Menu key outside the lists) does not open.
    QString popup;
    if (!driver->waitForPopup(&popup, QString(), menuMs))
        return true;
    if (!driver->key({QStringLiteral("Down"), QStringLiteral("Return")}))
        return false;
    // An error dialog may follow the menu; only the menu is waited for.
    const auto gone = [&] { return !isViewable(popup); };
    if (waitFor(gone, menuMs))
        return true;
    return driver->key({QStringLiteral("Escape")}) && waitFor(gone, menuMs);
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
            (QFileInfo(value) == QFileInfo(driver->fontsFolder()) ? lower : upper) = filling;
        } else if (label == QLatin1String("selectedFont") ||
                   label.startsWith(QLatin1String("selectedFont-"))) {
            drawn = value;
        } else if (label == QLatin1String("error()")) {
            ++errors;
        }
    }
    // A removal takes out its row without a fill.
    lower.erase(std::remove_if(lower.begin(), lower.end(),
                               [](const QString &path) { return !QFileInfo::exists(path); }),
                lower.end());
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
    for (const bool inUpper : {true, false}) {
        const QRect &viewport = inUpper ? upperViewport : lowerViewport;
        int run = 0;
        for (int y = viewport.top(); y <= viewport.bottom() + 1; ++y) {
            const QRgb pixel = y <= viewport.bottom() ? shot.pixel(probeX, y) : 0;
            if (y <= viewport.bottom() && isHighlight(pixel)) {
                ++run;
                continue;
            }
            if (run > 10) {
                if (rowHeight == 0)
                    rowHeight = run;
                const int top = y - run - viewport.top();
                observation->highlighted << QStringLiteral("%1 %2")
                                                .arg(inUpper ? "upper" : "lower")
                                                .arg((top + rowHeight / 2) / rowHeight);
            }
            run = 0;
        }
    }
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
    int brokenLooks = 0;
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
        if (ruleBroken(*observation).isEmpty() || ++brokenLooks >= 4)
            return true;
    }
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
    const QStringList &list = row.startsWith(QLatin1String("upper")) ? upper : lower;
    const int index = row.section(QLatin1Char(' '), 1).toInt();
    const QString path = index < list.size() ? list.at(index) : QString();
    if (path.isEmpty() || path != observation.drawn)
        return QStringLiteral("%1 (%2) highlighted, %3 drawn")
            .arg(row, path,
                 observation.drawn.isEmpty() ? QStringLiteral("nothing") : observation.drawn);
    return QString();
}

QUIBRON_TEST_GUILESS_MAIN(ModelWalk)
#include "tst_e2emodel.moc"
