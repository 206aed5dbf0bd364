#include "testing/xdriver/viewerdriver.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// The part of the sample view that its first two lines are drawn in, relative to the main
// window: the view's viewport starts at (346, 79) and each line of ten characters lies 70 pixels
// below the one before. Nothing else is ever drawn there; the mascot sits in the lower right.
const QRect sampleArea(350, 80, 290, 131);
// The two lines within that part.
const QRect firstLine(0, 0, 290, 62);
// Starts 69 rows down and is 62 high, so it ends on row 130, the last row of the 131 rows that
// sampleArea cuts out.
const QRect secondLine(0, 69, 290, 62);

// Ink is any pixel darker than mid grey; a line of text at 40 points leaves thousands of them.
constexpr int minInk = 100;
// Two samples differ when this many pixels do; one redrawn from the same font and text does not.
constexpr int minChange = 100;
// Below minChange on purpose: a sample that differs in 11 to 99 pixels counts neither as the same
// nor as changed.
constexpr int sameTolerance = 10;

// Sixteen characters, so at ten to a line the text needs both lines of the sample. storedText has
// seven and fills only the first, which lets step 1 and step 2 tell the two texts apart.
const QString typedText = QStringLiteral("Typed by xdotool");
const QString storedText = QStringLiteral("Quibron");

// The area is relative to the sample, not to the screen, and must lie inside it, because
// QImage::pixel() has no valid result outside the image.
int inkIn(const QImage &sample, const QRect &area)
{
    int ink = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=. For
    // secondLine the rows run from 69 to 69 + 62 - 1 = 130.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(sample.pixel(x, y)) < 128)
                ++ink;
    return ink;
}

int differingPixels(const QImage &a, const QImage &b)
{
    // Images of different size count as wholly different: for a sample of 290 by 131 that gives
    // 37990, far above both thresholds. A null first image gives 0, so callers must rule that out
    // themselves.
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differing;
    return differing;
}

// QFile::copy() refuses to overwrite, so an existing target is removed first. The result of the
// removal is ignored because the target may simply not exist; a target that could not be removed
// makes the copy fail instead.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A file that cannot be opened reads as empty, just like an empty file. Comparing two results
// therefore says something only once both files are known to exist.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file names, in list order, that the last fill of the folder among the entries put into
// its list; nothing when that fill has not finished there.
std::optional<QStringList> listedFiles(const QStringList &entries, const QString &folder)
{
    // Searches from the back for a whole entry equal to the start marker. If the latest fill has
    // started but not ended, the result is nothing, even when an earlier fill of the same folder
    // was complete.
    const qsizetype start = entries.lastIndexOf(QStringLiteral("folder-0: ") + folder);
    if (start < 0)
        return std::nullopt;
    QStringList names;
    const QString end = QStringLiteral("folder-1: ") + folder;
    const QString item = QStringLiteral("data-2: ");
    // With the entries "folder-0: /f", "data-2: a.ttf", "folder-1: /f" the loop collects a.ttf and
    // returns at the end marker. Entries of other kinds in between are passed over.
    for (qsizetype i = start + 1; i < entries.size(); ++i) {
        if (entries.at(i) == end)
            return names;
        if (entries.at(i).startsWith(item))
            names.append(entries.at(i).mid(item.size()));
    }
    // The log ended before the end marker, so the names gathered so far may be incomplete and are
    // dropped. Callers can thus tell an unfinished fill from a finished but empty one.
    return std::nullopt;
}

// For settledSample() when only a still picture is wanted and its content does not matter.
bool anySample(const QImage &)
{
    return true;
}

// Used in failure messages; the brackets keep an empty list visible, as [].
QString listText(const QStringList &names)
{
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Empty when the last fill of the folder among the entries listed the expected file names, in
// order; else why not, saying what `list` holds.
QString unexpectedFill(const QStringList &entries, const QString &folder,
                       const QStringList &expected, const QString &list)
{
    const std::optional<QStringList> listed = listedFiles(entries, folder);
    if (!listed)
        return QStringLiteral("no complete fill of %1 in the trace log").arg(folder);
    if (*listed != expected)
        return QStringLiteral("%1 holds %2, expected %3")
            .arg(list, listText(*listed), listText(expected));
    return QString();
}

} // namespace

// The viewer as a person uses it: the real executable under a private X server, driven by
// synthetic key presses, and judged by its files, its settings store, its trace log and
// screenshots. Each step goes on from where the one before left the viewer, so a step after a
// failed one is skipped. The screenshots stay in the build tree as artefacts.
class EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Qt Test runs the slots in the order they are declared here, and the steps rely on it. A new
    // step must be placed where the viewer is in the state it expects.
    void step1_startShowsWindowListsAndFirstFont();
    void step2_typingAndArrowKeysRedrawTheSample();
    void step3_contextMenuInstallsAndRemoves();
    void step4_aboutQuitAndRestart();

private:
    QString fontsFolder() const { return driver.fontsFolder(); }
    QString rememberedFolder() const { return driver.at(QStringLiteral("remembered")); }
    QString settingsFile() const { return driver.settingsFile(); }
    // An offset taken before an action and passed to traceSince() or a wait afterwards, so that
    // entries from earlier actions cannot be mistaken for its outcome.
    qint64 traceEnd() const { return driver.traceEnd(); }
    QStringList traceSince(qint64 offset) const { return driver.traceSince(offset); }

    bool settledSample(const QString &name, const std::function<bool(const QImage &)> &accept,
                       QImage *sample);
    // Presses the keys and waits until the trace, from before the press (kept in *mark when
    // given), says that the list's current row holds the path. Empty when it does, else why not.
    QString moveTo(const QStringList &keys, const QString &list, const QString &path,
                   qint64 *mark = nullptr);
    // Opens the context menu with the Menu key, takes the screenshot and chooses the menu's
    // entry. Empty when the menu came and went, else why not.
    QString chooseMenuEntry(const QString &screenshot);

    // Why the last helper that returned false did so, in driver.why().
    ViewerDriver driver{QStringLiteral(QUIBRON_E2E_ARTEFACTS)};
    // Empty until a step fails. cleanup() sets it, init() reads it, and it is never cleared, so
    // one failure stops all later steps.
    QString failedStep;
    // Kept by step 1 as the picture of the stored text, against which step 2 recognises that the
    // typed text has replaced it.
    QImage startedSample;
    // Kept by step 2 in DejaVu Sans. It is the baseline for the change to C059 and, in step 4, for
    // the text restored after the restart.
    QImage typedSample;
};

// Everything the viewer finds at its first start is laid out here, before step 1 runs it. The two
// folders share no font file, so a name in the trace belongs to one list only until step 3
// installs a font.
void EndToEnd::initTestCase()
{
    QVERIFY2(driver.setUp({QStringLiteral("remembered")}), qPrintable(driver.why()));

    // The adjacent literals are joined at compile time, so the macro has to expand to a string
    // literal.
    const QString ttf = QStringLiteral(QUIBRON_TEST_TRUETYPE_DIR "/");
    const QString type1 = QStringLiteral(QUIBRON_TEST_TYPE1_DIR "/");
    const QStringList installed = {ttf + QStringLiteral("DejaVuSans.ttf"),
                                   ttf + QStringLiteral("DejaVuSerif.ttf"),
                                   type1 + QStringLiteral("NimbusSans-Regular.pfb")};
    const QStringList remembered = {type1 + QStringLiteral("C059-Roman.pfb"),
                                    ttf + QStringLiteral("DejaVuSansMono.ttf"),
                                    ttf + QStringLiteral("DejaVuSerif-Bold.ttf")};
    QUIBRON_REQUIRE_FONT_FILES(installed + remembered);
    for (const QString &font : installed)
        QVERIFY2(copyFile(font, fontsFolder() + QLatin1Char('/') + QFileInfo(font).fileName()),
                 qPrintable(font));
    for (const QString &font : remembered)
        QVERIFY2(copyFile(font, rememberedFolder() + QLatin1Char('/') + QFileInfo(font).fileName()),
                 qPrintable(font));
    // Step 1 expects exactly the three fonts of this folder and step 4 a count of three, so
    // listing this file would fail both.
    QFile notes(rememberedFolder() + QStringLiteral("/notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Not a font: the folder scan passes over it.\n");
    notes.close();

    // The settings reach the file at the latest when this object is destroyed at the end of the
    // function, which is before step 1 starts the viewer.
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastFolder"), rememberedFolder());
    settings.setValue(QStringLiteral("sampleText"), storedText);
}

// QSKIP in init() keeps the test function itself from running. After a failure in step 2, steps 3
// and 4 are reported as skipped, with the name of step 2 in the message.
void EndToEnd::init()
{
    if (!failedStep.isEmpty())
        QSKIP(
            qPrintable(QStringLiteral("goes on from where %1 left the viewer, and that step failed")
                           .arg(failedStep)));
}

void EndToEnd::cleanup()
{
    // A skipped step has not failed, so failedStep goes on naming the step that really broke the
    // chain.
    if (!QTest::currentTestFailed())
        return;
    failedStep = QString::fromLatin1(QTest::currentTestFunction());
    // Takes the part of the name before the first underscore: a failure in
    // step2_typingAndArrowKeysRedrawTheSample is kept as step2-failure. The result is not checked,
    // since the step has already failed.
    driver.screenshot(failedStep.section(QLatin1Char('_'), 0, 0) + QStringLiteral("-failure"));
}

// Runs after the last step whether or not one failed, so a step that breaks off may leave the
// viewer running.
void EndToEnd::cleanupTestCase()
{
    driver.tearDown();
}

void EndToEnd::step1_startShowsWindowListsAndFirstFont()
{
    QVERIFY2(driver.start(), qPrintable(driver.why()));

    const QStringList entries = traceSince(0);
    QVERIFY2(!entries.isEmpty(),
             "no trace.log in the viewer's working directory: tracestatus=logall in "
             "\"Unknown Organization.conf\" was not read");
    const QString notInstalled =
        unexpectedFill(entries, rememberedFolder(),
                       {QStringLiteral("C059-Roman.pfb"), QStringLiteral("DejaVuSansMono.ttf"),
                        QStringLiteral("DejaVuSerif-Bold.ttf")},
                       QStringLiteral("the not-installed list"));
    QVERIFY2(notInstalled.isEmpty(), qPrintable(notInstalled));
    const QString installed =
        unexpectedFill(entries, fontsFolder(),
                       {QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSerif.ttf"),
                        QStringLiteral("NimbusSans-Regular.pfb")},
                       QStringLiteral("the installed list"));
    QVERIFY2(installed.isEmpty(), qPrintable(installed));
    QVERIFY2(entries.contains(QStringLiteral("selectedFont-listWidget: ") + fontsFolder() +
                              QStringLiteral("/DejaVuSans.ttf")),
             "the first installed font was not selected at start-up");

    const bool drawn = settledSample(
        QStringLiteral("step1-started"),
        [](const QImage &s) { return inkIn(s, firstLine) >= minInk; }, &startedSample);
    QVERIFY2(drawn, qPrintable(QStringLiteral("the stored sample text was not drawn in the first "
                                              "installed font: ") +
                               driver.why()));
    QVERIFY2(inkIn(startedSample, secondLine) == 0,
             "a second line was drawn for a sample text of seven characters");
}

void EndToEnd::step2_typingAndArrowKeysRedrawTheSample()
{
    // Alt+S leads to the sample text, selecting it all, so the typing replaces it.
    QVERIFY2(driver.focusMainWindow(), qPrintable(driver.why()));
    qint64 mark = traceEnd();
    QVERIFY2(driver.key({QStringLiteral("alt+s")}), qPrintable(driver.why()));
    QVERIFY2(driver.xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                             QStringLiteral("40"), typedText}),
             qPrintable(driver.why()));
    const bool typed = settledSample(
        QStringLiteral("step2-typed"),
        [&](const QImage &s) {
            return differingPixels(s, startedSample) >= minChange &&
                   inkIn(s, firstLine) >= minInk && inkIn(s, secondLine) >= minInk;
        },
        &typedSample);
    QVERIFY2(typed, qPrintable(QStringLiteral("the typed text was not drawn in two lines: ") +
                               driver.why()));
    QVERIFY2(traceSince(mark).contains(QStringLiteral("selectedFont-listWidget: ") + fontsFolder() +
                                       QStringLiteral("/DejaVuSans.ttf")),
             "typing did not draw the sample in the current installed font");

    // Alt+I ("&Installed Fonts") leads to the not-installed list, whose first row becomes
    // current as it takes the focus.
    const QString c059 = rememberedFolder() + QStringLiteral("/C059-Roman.pfb");
    const QString mono = rememberedFolder() + QStringLiteral("/DejaVuSansMono.ttf");
    const QString serifBold = rememberedFolder() + QStringLiteral("/DejaVuSerif-Bold.ttf");
    const QString toC059 =
        moveTo({QStringLiteral("alt+i")}, QStringLiteral("customListWidget"), c059, &mark);
    QVERIFY2(toC059.isEmpty(), qPrintable(toC059));
    QVERIFY2(driver.waitForTrace(QStringLiteral("font data: ") + c059, mark),
             qPrintable(driver.why()));
    QImage c059Sample;
    const bool changedToC059 = settledSample(
        QStringLiteral("step2-notinstalled-first"),
        [&](const QImage &s) {
            return differingPixels(s, typedSample) >= minChange && inkIn(s, firstLine) >= minInk;
        },
        &c059Sample);
    QVERIFY2(changedToC059,
             qPrintable(QStringLiteral("the sample did not change to C059: ") + driver.why()));

    const QString toMono =
        moveTo({QStringLiteral("Down")}, QStringLiteral("customListWidget"), mono);
    QVERIFY2(toMono.isEmpty(), qPrintable(toMono));
    QImage monoSample;
    const bool changedToMono = settledSample(
        QStringLiteral("step2-notinstalled-down"),
        [&](const QImage &s) {
            return differingPixels(s, c059Sample) >= minChange && inkIn(s, firstLine) >= minInk;
        },
        &monoSample);
    QVERIFY2(changedToMono,
             qPrintable(QStringLiteral("the sample did not change to DejaVu Sans Mono: ") +
                        driver.why()));

    const QString toSerifBold =
        moveTo({QStringLiteral("Down")}, QStringLiteral("customListWidget"), serifBold);
    QVERIFY2(toSerifBold.isEmpty(), qPrintable(toSerifBold));
    const QString backToMono =
        moveTo({QStringLiteral("Up")}, QStringLiteral("customListWidget"), mono);
    QVERIFY2(backToMono.isEmpty(), qPrintable(backToMono));
    QImage monoAgain;
    const bool drawnAsBefore = settledSample(
        QStringLiteral("step2-notinstalled-up"),
        [&](const QImage &s) { return differingPixels(s, monoSample) <= sameTolerance; },
        &monoAgain);
    QVERIFY2(drawnAsBefore,
             qPrintable(QStringLiteral("back on DejaVu Sans Mono, the sample is not drawn as "
                                       "before: ") +
                        driver.why()));
}

void EndToEnd::step3_contextMenuInstallsAndRemoves()
{
    // The not-installed list still has the focus, on DejaVu Sans Mono.
    const QString installedMono = fontsFolder() + QStringLiteral("/DejaVuSansMono.ttf");
    const QString rememberedMono = rememberedFolder() + QStringLiteral("/DejaVuSansMono.ttf");
    qint64 mark = traceEnd();
    QImage shot;
    const QString installed = chooseMenuEntry(QStringLiteral("step3-install-menu"));
    QVERIFY2(installed.isEmpty(), qPrintable(installed));

    QVERIFY2(
        waitFor([&] { return QFile::exists(installedMono); }),
        qPrintable(QStringLiteral("Install did not copy the font into %1").arg(fontsFolder())));
    QVERIFY2(waitFor([&] { return contentOf(installedMono) == contentOf(rememberedMono); }),
             "the installed copy differs from the font file it was made from");
    QVERIFY2(QFile::exists(rememberedMono), "Install took the font out of its folder");
    QVERIFY2(waitFor([&] { return listedFiles(traceSince(mark), fontsFolder()).has_value(); }),
             "the installed list was not refilled after Install");
    const QStringList entries = traceSince(mark);
    QVERIFY2(entries.contains(QStringLiteral("|: installFont()")), "installFont() was not traced");
    const QString refilled = unexpectedFill(
        entries, fontsFolder(),
        {QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSansMono.ttf"),
         QStringLiteral("DejaVuSerif.ttf"), QStringLiteral("NimbusSans-Regular.pfb")},
        QStringLiteral("after Install the installed list"));
    QVERIFY2(refilled.isEmpty(), qPrintable(refilled));
    QVERIFY2(settledSample(QStringLiteral("step3-installed"), anySample, &shot),
             qPrintable(driver.why()));

    // Alt+S, then Tab twice: from the sample text past the sample view to the installed list,
    // which starts the focus chain; its first row becomes current as it takes the focus.
    const QString serif = fontsFolder() + QStringLiteral("/DejaVuSerif.ttf");
    const QString nimbus = fontsFolder() + QStringLiteral("/NimbusSans-Regular.pfb");
    const QString intoInstalled =
        moveTo({QStringLiteral("alt+s"), QStringLiteral("Tab"), QStringLiteral("Tab")},
               QStringLiteral("listWidget"), fontsFolder() + QStringLiteral("/DejaVuSans.ttf"));
    QVERIFY2(intoInstalled.isEmpty(), qPrintable(intoInstalled));
    for (const QString &next : {installedMono, serif}) {
        const QString down = moveTo({QStringLiteral("Down")}, QStringLiteral("listWidget"), next);
        QVERIFY2(down.isEmpty(), qPrintable(down));
    }

    mark = traceEnd();
    const QString removed = chooseMenuEntry(QStringLiteral("step3-remove-menu"));
    QVERIFY2(removed.isEmpty(), qPrintable(removed));

    QVERIFY2(waitFor([&] { return !QFile::exists(serif); }),
             "Remove did not delete DejaVuSerif.ttf from the font folder");
    for (const QString &kept :
         {fontsFolder() + QStringLiteral("/DejaVuSans.ttf"), installedMono, nimbus})
        QVERIFY2(QFile::exists(kept), qPrintable(QStringLiteral("Remove deleted ") + kept));
    QVERIFY2(driver.waitForTrace(QStringLiteral("sourceFile,removeFont(): ") + serif, mark),
             qPrintable(driver.why()));
    QVERIFY2(traceSince(mark).contains(QStringLiteral("|: removeFont()")),
             "removeFont() was not traced");
    // The row below takes the removed row's place as the current one, and the row above it is
    // the one that was above the removed font.
    QVERIFY2(driver.waitForRow(QStringLiteral("listWidget"), nimbus, mark),
             qPrintable(QStringLiteral("the removed row did not give way to the one below it: ") +
                        driver.why()));
    const QString up = moveTo({QStringLiteral("Up")}, QStringLiteral("listWidget"), installedMono);
    QVERIFY2(up.isEmpty(),
             qPrintable(QStringLiteral("the removed font's row is still in the list: ") + up));
    QVERIFY2(settledSample(QStringLiteral("step3-removed"), anySample, &shot),
             qPrintable(driver.why()));
}

void EndToEnd::step4_aboutQuitAndRestart()
{
    QVERIFY2(driver.focusMainWindow(), qPrintable(driver.why()));
    QVERIFY2(driver.openHelpMenu(), qPrintable(driver.why()));
    QVERIFY2(driver.screenshot(QStringLiteral("step4-help-menu")), qPrintable(driver.why()));
    QVERIFY2(driver.chooseAbout(), qPrintable(driver.why()));
    const std::optional<QRect> about = driver.windowGeometry(driver.aboutDialog());
    QVERIFY2(about && about->size() == QSize(444, 344),
             qPrintable(QStringLiteral("the About dialog is not 444x344: ") + driver.why()));
    QVERIFY2(driver.screenshot(QStringLiteral("step4-about")), qPrintable(driver.why()));
    QVERIFY2(driver.closeAbout(), qPrintable(driver.why()));
    QVERIFY2(driver.screenshot(QStringLiteral("step4-about-closed")), qPrintable(driver.why()));

    // A place and size of the user's own, for the settings to keep.
    const QRect placed(120, 90, 900, 600);
    QVERIFY2(
        driver.xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), driver.mainWindow(),
                        QString::number(placed.x()), QString::number(placed.y())}),
        qPrintable(driver.why()));
    QVERIFY2(
        driver.xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), driver.mainWindow(),
                        QString::number(placed.width()), QString::number(placed.height())}),
        qPrintable(driver.why()));
    QVERIFY2(waitFor([&] { return driver.windowGeometry(driver.mainWindow()) == placed; }),
             "the window could not be moved and resized");

    // The About dialog took the X input focus with it, and no window manager hands it back.
    QVERIFY2(driver.focusMainWindow(), qPrintable(driver.why()));
    QVERIFY2(driver.quit(), qPrintable(driver.why()));

    QSettings stored(settingsFile(), QSettings::IniFormat);
    const QStringList keys = stored.allKeys();
    for (const char *name : {"pos", "size", "lastFolder", "sampleText"})
        QVERIFY2(
            keys.contains(QLatin1String(name)),
            qPrintable(
                QStringLiteral("\"%1\" is not in %2").arg(QLatin1String(name), settingsFile())));
    QCOMPARE(stored.value(QStringLiteral("pos")).toPoint(), placed.topLeft());
    QCOMPARE(stored.value(QStringLiteral("size")).toSize(), placed.size());
    QCOMPARE(stored.value(QStringLiteral("lastFolder")).toString(), rememberedFolder());
    QCOMPARE(stored.value(QStringLiteral("sampleText")).toString(), typedText);

    const qint64 mark = traceEnd();
    QVERIFY2(driver.start(), qPrintable(QStringLiteral("second start: ") + driver.why()));
    const QRect restored = driver.windowGeometry(driver.mainWindow()).value_or(QRect());
    QVERIFY2(restored == placed,
             qPrintable(QStringLiteral("the window came back at %1,%2 %3x%4, not where it was left")
                            .arg(restored.x())
                            .arg(restored.y())
                            .arg(restored.width())
                            .arg(restored.height())));
    const QStringList entries = traceSince(mark);
    QVERIFY2(listedFiles(entries, rememberedFolder()).value_or(QStringList()).size() == 3,
             "the remembered folder was not listed again on the second start");
    const QString installed =
        unexpectedFill(entries, fontsFolder(),
                       {QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSansMono.ttf"),
                        QStringLiteral("NimbusSans-Regular.pfb")},
                       QStringLiteral("on the second start the installed list"));
    QVERIFY2(installed.isEmpty(), qPrintable(installed));
    // The first installed font is DejaVu Sans again, so the restored text looks exactly as it
    // did when it was typed.
    QImage sample;
    const bool restoredText = settledSample(
        QStringLiteral("step4-restarted"),
        [&](const QImage &s) { return differingPixels(s, typedSample) <= sameTolerance; }, &sample);
    QVERIFY2(restoredText,
             qPrintable(QStringLiteral("the restored sample text is not drawn as typed: ") +
                        driver.why()));

    QVERIFY2(driver.focusMainWindow(), qPrintable(driver.why()));
    QVERIFY2(driver.quit(), qPrintable(QStringLiteral("second quit: ") + driver.why()));
}

// Screenshots until two in a row show the same sample and the sample is accepted; the last one
// is kept as the artefact of that name.
QString EndToEnd::moveTo(const QStringList &keys, const QString &list, const QString &path,
                         qint64 *mark)
{
    const qint64 before = traceEnd();
    if (mark)
        *mark = before;
    if (!driver.key(keys) || !driver.waitForRow(list, path, before))
        return driver.why();
    return QString();
}

QString EndToEnd::chooseMenuEntry(const QString &screenshot)
{
    QString menu;
    if (!driver.key({QStringLiteral("Menu")}))
        return driver.why();
    if (!driver.waitForPopup(&menu))
        return QStringLiteral("no context menu: ") + driver.why();
    if (!driver.screenshot(screenshot) ||
        !driver.key({QStringLiteral("Down"), QStringLiteral("Return")}) || !driver.waitForNoPopup())
        return driver.why();
    return QString();
}

// Screenshots until two in a row show the same sample and the sample is accepted; the last one
// is kept as the artefact of that name.
bool EndToEnd::settledSample(const QString &name, const std::function<bool(const QImage &)> &accept,
                             QImage *sample)
{
    const std::optional<QRect> window = driver.windowGeometry(driver.mainWindow());
    if (!window)
        return false;
    // Screenshots use screen coordinates, so the area is moved by the position of the window: at
    // (120, 90) it starts at (470, 170). The position is read once per call, so the window must
    // not move during the wait.
    const QRect area = sampleArea.translated(window->topLeft());
    QImage previous;
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        QImage shot;
        if (!driver.screenshot(name, &shot))
            return false;
        *sample = shot.copy(area);
        // On the first round there is no earlier picture, and differingPixels() would return 0 for
        // a null one, so that case is ruled out first. Success therefore takes at least two
        // screenshots. Stillness demands zero differing pixels; sameTolerance is only for samples
        // drawn at different times.
        if (!previous.isNull() && differingPixels(previous, *sample) == 0 && accept(*sample))
            return true;
        previous = *sample;
        QTest::qWait(pollMs);
    }
    // The ink counts help to tell a blank view from a wrong picture: 0 and 0 means nothing dark
    // was drawn in either line.
    driver.setWhy(
        QStringLiteral("the sample area in %1.png never settled to what was expected (ink %2 "
                       "and %3 in its two lines)")
            .arg(name)
            .arg(inkIn(*sample, firstLine))
            .arg(inkIn(*sample, secondLine)));
    return false;
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it; without that its meta-object would be undefined.
QUIBRON_TEST_GUILESS_MAIN(EndToEnd)
#include "tst_e2e.moc"
