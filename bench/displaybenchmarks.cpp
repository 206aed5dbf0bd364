#include "bench/benchmarks.h"
#include "bench/facebound.h"
#include "bench/sidebyside.h"
#include "bench/xserverprobe.h"
#include "core/render/chunkrenderer.h"
#include "testing/xdriver/virtualdisplay.h"
#include "trace/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int waitMs = 120000;
// A rectangle this large is a whole window, or the sample view's whole viewport (494 x 422 at
// the window's smallest size); the sample line edit and the list rows are far smaller.
constexpr int wholeViewArea = 150000;
constexpr int keystrokes = 12;

const QString pangram = QStringLiteral("The quick brown fox jumps over the lazy dog");

// The private X server and the bench's own connection to it, for the whole run, and the data
// folders that the viewers are given.
struct Screen
{
    // The same fonts are always shown to the viewer under the same data folder, and fontconfig
    // keeps its cache of them in the same cache folder: a desktop where fontconfig's cache is up
    // to date, as it is once the fonts have been installed.
    QString dataHome(const QString &fonts)
    {
        const auto known = dataHomes.find(fonts);
        if (known != dataHomes.end())
            return known->second;
        const QString home = folder.filePath(QStringLiteral("data/%1").arg(dataHomes.size()));
        if (!QDir().mkpath(home) || !QFile::link(fonts, home + QStringLiteral("/fonts")))
            return QString();
        return dataHomes[fonts] = home;
    }
    QString cacheHome() const { return folder.filePath(QStringLiteral("cache")); }

    QTemporaryDir folder;
    VirtualDisplay display;
    XServerProbe probe;
    QString error;
    bool started = false;
    std::map<QString, QString> dataHomes;
    // The font folders that a viewer has been started with at least once.
    std::set<QString> cached;
};

std::unique_ptr<Screen> &sharedScreen()
{
    static std::unique_ptr<Screen> screen;
    return screen;
}

Screen *screen(benchmark::State &state)
{
    std::unique_ptr<Screen> &shared = sharedScreen();
    if (!shared) {
        shared = std::make_unique<Screen>();
        // Stopped with the application, while Qt still runs the server's process.
        qAddPostRoutine([] { sharedScreen().reset(); });
        QString error;
        shared->started =
            shared->folder.isValid() && shared->display.start(shared->folder.path(), &error) &&
            shared->probe.open(
                shared->display.name(),
                shared->display.clientEnvironment(QString()).value(QStringLiteral("XAUTHORITY")),
                &error);
        shared->error = error.isEmpty() ? shared->folder.errorString() : error;
    }
    if (!shared->started) {
        state.SkipWithError(("no private X server: " + shared->error.toStdString()).c_str());
        return nullptr;
    }
    return shared.get();
}

// A home of the viewer's own: its settings (an empty remembered folder, the sample text, the
// trace settings) and a working folder for the trace log; its installed-fonts folder is the
// "fonts" of its data folder.
class ViewerHome
{
public:
    // Through the Windows folder, the installed fonts are "Fonts" under SystemRoot instead,
    // where fontconfig does not look.
    enum class Installed
    {
        InDataFolder,
        InWindowsFolder
    };

    ViewerHome(Screen &screen, const QString &installedFonts, const QString &sampleText,
               Installed installed = Installed::InDataFolder)
        : display(screen.display), cacheHome(screen.cacheHome())
    {
        const QDir dir(home.path());
        for (const char *folder :
             {"home", "config/Quibron", "runtime", "work", "empty", "data/fonts", "windows"})
            dir.mkpath(QLatin1String(folder));
        QFile::setPermissions(at("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (installed == Installed::InWindowsFolder) {
            dataHome = at("data");
            systemRoot = at("windows");
            valid = QFile::link(installedFonts, at("windows/Fonts"));
        } else {
            dataHome = screen.dataHome(installedFonts);
            valid = !dataHome.isEmpty();
        }
        valid = valid && home.isValid();
        // Read before main: only the lines of the sample's chunks reach the log, so that the
        // bench sees when a paint has begun, and every other line costs no more than a filter.
        QSettings trace(at("config/Unknown Organization.conf"), QSettings::IniFormat);
        trace.setValue(QStringLiteral("tracestatus"), QStringLiteral("filterlog"));
        trace.setValue(QStringLiteral("tracefilter"), QStringLiteral("font data"));
        QSettings settings(at("config/Quibron/Quibron.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("lastFolder"), at("empty"));
        settings.setValue(QStringLiteral("sampleText"), sampleText);
    }

    bool isValid() const { return valid; }
    QString at(const char *relative) const { return home.path() + QLatin1Char('/') + relative; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = display.clientEnvironment(at("home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), at("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
        // The bench's own fontconfig configuration (benchmain.cpp), which writes fontconfig's
        // caches into XDG_CACHE_HOME alone, never into the system's cache folder.
        environment.insert(QStringLiteral("FONTCONFIG_FILE"),
                           qEnvironmentVariable("FONTCONFIG_FILE"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), at("runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!systemRoot.isEmpty())
            environment.insert(QStringLiteral("SystemRoot"), systemRoot);
        return environment;
    }

    // The "font data" lines in the log: one per chunk painted so far.
    int paintedChunks() const
    {
        QFile log(at("work/trace.log"));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }

private:
    const VirtualDisplay &display;
    QString dataHome;
    QString systemRoot;
    QString cacheHome;
    QTemporaryDir home;
    bool valid = false;
};

// A program started under the private X server, ended when the holder goes.
class Launched
{
public:
    ~Launched() { endProcess(process, Ending::TerminateFirst); }

    // Seconds from the launch to the moment the bench learns that a whole window has reached
    // the screen while paintBegun() holds; nothing when none did within waitMs.
    std::optional<double> start(Screen &screen, const QString &program,
                                const QProcessEnvironment &environment, const QString &folder,
                                const std::function<bool()> &paintBegun,
                                const QStringList &arguments = QStringList())
    {
        screen.probe.discard();
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.setProgram(program);
        process.setArguments(arguments);
        const auto launched = XServerProbe::Clock::now();
        process.start();
        if (!process.waitForStarted(waitMs))
            return std::nullopt;
        const std::optional<XServerProbe::Clock::time_point> painted =
            screen.probe.waitForDamage(wholeViewArea, paintBegun, waitMs);
        if (!painted || process.state() != QProcess::Running)
            return std::nullopt;
        return std::chrono::duration<double>(*painted - launched).count();
    }

    qint64 pid() const { return process.processId(); }

private:
    QProcess process;
};

const QString viewerProgram = QStringLiteral(QUIBRON_EXECUTABLE);
const QString floorProgram = QStringLiteral(QUIBRON_EMPTY_WINDOW);

// Starts the viewer in the home and waits for its first painted sample.
std::optional<double> startViewer(Screen &screen, const ViewerHome &home, Launched &launched)
{
    if (!home.isValid())
        return std::nullopt;
    return launched.start(screen, viewerProgram, home.environment(), home.at("work"),
                          [&] { return home.paintedChunks() > 0; });
}

// The first start with a font folder, untimed: fontconfig reads the folder, which it finds among
// the user's fonts, into its cache. Returns that start's seconds, or nothing when the folder was
// seen before.
std::optional<double> fillFontCache(Screen &screen, const QString &fonts, bool *failed)
{
    if (!screen.cached.insert(fonts).second)
        return std::nullopt;
    const ViewerHome home(screen, fonts, pangram);
    Launched launched;
    const std::optional<double> seconds = startViewer(screen, home, launched);
    *failed = *failed || !seconds;
    return seconds;
}

// From the launch of the real viewer, with the folder as its installed fonts, to its first
// painted sample under X, beside the floor (an empty Qt window) and beside FreeType alone on the
// same files, in the same rounds.
void startBesideBounds(benchmark::State &state, GeneratedFontFolder::Kind kind, int entries)
{
    Screen *x = screen(state);
    const GeneratedFontFolder &folder = GeneratedFontFolder::shared(kind, entries);
    if (!x)
        return;
    if (!folder.isValid()) {
        state.SkipWithError(folder.errorString().toUtf8().constData());
        return;
    }
    bool failed = false;
    const std::optional<double> cold = fillFontCache(*x, folder.path(), &failed);
    FaceBound bound(folder);
    std::vector<double> viewer;
    std::vector<double> bare;
    std::vector<double> floor;
    std::vector<double> textFloor;
    // The floor program started with the arguments, in a home like the viewer's.
    const auto floorStart = [&](std::vector<double> *seconds, const QStringList &arguments) {
        return [&, seconds, arguments] {
            const ViewerHome home(*x, folder.path(), pangram);
            Launched launched;
            const std::optional<double> started = launched.start(
                *x, floorProgram, home.environment(), home.at("work"), [] { return true; },
                arguments);
            failed = failed || !started;
            seconds->push_back(started.value_or(0));
        };
    };
    SideBySide steps({{"quibron",
                       [&] {
                           const ViewerHome home(*x, folder.path(), pangram);
                           Launched launched;
                           const std::optional<double> seconds = startViewer(*x, home, launched);
                           failed = failed || !seconds;
                           viewer.push_back(seconds.value_or(0));
                       }},
                      {"bare", nullptr,
                       [&] {
                           int unreadable = 0;
                           const std::optional<FaceBound::Seconds> seconds = bound.run(&unreadable);
                           failed = failed || !seconds || unreadable > 0;
                           bare.push_back(seconds ? seconds->fastest() : 0);
                           return bare.back();
                       }},
                      {"floor", floorStart(&floor, {})},
                      {"textfloor", floorStart(&textFloor, {QStringLiteral("--text")}), nullptr,
                       // Any Qt program's start with the fonts installed where fontconfig reads
                       // them, which the viewer leaves out: no bound of the viewer's.
                       true}});
    for (auto _ : state) {
        steps.runRound();
        // The launches' own times, not the round's: the viewer's home is made before it starts.
        state.SetIterationTime(viewer.back());
    }
    if (failed) {
        state.SkipWithError("a start did not reach a painted window, or a file was unreadable");
        return;
    }
    steps.report(state);
    std::vector<double> aboveFloor;
    for (size_t round = 0; round < viewer.size(); ++round)
        aboveFloor.push_back((viewer[round] - floor[round]) / bare[round]);
    state.counters["quibron_s"] = median(viewer);
    state.counters["bare_s"] = median(bare);
    state.counters["floor_s"] = median(floor);
    state.counters["textfloor_s"] = median(textFloor);
    state.counters["abovefloor_per_bare"] = median(aboveFloor);
    if (cold)
        state.counters["coldcache_s"] = *cold;
}

// The viewer's resident memory when its first sample is painted, with the folder's entries
// listed, less the same with a folder of one font (so that a sample is painted there too), per
// further entry; beside it the same with the fonts in the Windows folder, which fontconfig does
// not read, and the same for a Qt window with one line of text, which holds what Qt and
// fontconfig keep for every font of the user's whatever the program.
void residentPerEntry(benchmark::State &state, int entries)
{
    Screen *x = screen(state);
    const GeneratedFontFolder &folder =
        GeneratedFontFolder::shared(GeneratedFontFolder::Kind::TrueTypeOnly, entries);
    const GeneratedFontFolder &oneFont =
        GeneratedFontFolder::shared(GeneratedFontFolder::Kind::TrueTypeOnly, 1);
    if (!x)
        return;
    if (!folder.isValid() || !oneFont.isValid()) {
        state.SkipWithError("no font folder");
        return;
    }
    bool failed = false;
    fillFontCache(*x, oneFont.path(), &failed);
    fillFontCache(*x, folder.path(), &failed);
    enum class Program
    {
        Viewer,
        ViewerThroughWindowsFolder,
        TextFloor
    };
    const auto resident = [&](const GeneratedFontFolder &installed,
                              Program program) -> std::optional<qint64> {
        const bool viewer = program != Program::TextFloor;
        const ViewerHome home(*x, installed.path(), pangram,
                              program == Program::ViewerThroughWindowsFolder
                                  ? ViewerHome::Installed::InWindowsFolder
                                  : ViewerHome::Installed::InDataFolder);
        Launched launched;
        const std::optional<double> started =
            viewer ? startViewer(*x, home, launched)
                   : launched.start(*x, floorProgram, home.environment(), home.at("work"),
                                    [] { return true; }, {QStringLiteral("--text")});
        if (failed || !started)
            return std::nullopt;
        return residentBytes(launched.pid());
    };
    const std::pair<Program, std::string> programs[] = {
        {Program::Viewer, bytesPerEntryCounter},
        {Program::ViewerThroughWindowsFolder, "windowsfolder_bytes_per_entry"},
        {Program::TextFloor, "textfloor_bytes_per_entry"}};
    std::map<std::string, std::vector<double>> perEntry;
    for (auto _ : state) {
        for (const auto &[program, counter] : programs) {
            const std::optional<qint64> few = resident(oneFont, program);
            const std::optional<qint64> full = resident(folder, program);
            if (!few || !full) {
                state.SkipWithError("a program did not start, or its memory could not be read");
                return;
            }
            perEntry[counter].push_back(double(*full - *few) / (entries - 1));
        }
    }
    for (const auto &[counter, values] : perEntry)
        state.counters[counter] = median(values);
}

// A folder that holds a copy of the font alone, the viewer's installed fonts in the keystroke
// benchmarks: made once for each font in the run, and left until the copy has settled, so that
// the viewer keeps its private copy from one paint to the next as it does for any installed font.
QString folderWithFont(PaintFont font, QString *error)
{
    static std::map<PaintFont, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &folder = folders[font];
    if (folder)
        return folder->path();
    const QString file = paintFontFile(font, error);
    if (file.isEmpty())
        return QString();
    auto made = std::make_unique<QTemporaryDir>();
    const QString copy = made->filePath(file.section(QLatin1Char('/'), -1));
    if (!made->isValid() || !QFile::copy(file, copy)) {
        *error = QStringLiteral("no folder with the font");
        return QString();
    }
    waitUntilSettled(copy);
    folder = std::move(made);
    return folder->path();
}

QString sampleOf(int length)
{
    QString text;
    while (text.size() < length)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + pangram;
    return text.left(length);
}

// From a key press in the sample line edit of the running viewer to the moment the repainted
// sample view reaches the screen. The keys take the last character away and put one back in
// turn, so that every paint draws the same number of chunks.
void keystrokeLatency(benchmark::State &state, PaintFont font, int length)
{
    Screen *x = screen(state);
    if (!x)
        return;
    QString error;
    const QString installed = folderWithFont(font, &error);
    if (installed.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const ViewerHome home(*x, installed, sampleOf(length));
    Launched launched;
    if (!startViewer(*x, home, launched)) {
        state.SkipWithError("the viewer did not start");
        return;
    }
    const int chunks = int(ChunkRenderer::chunksOf(sampleOf(length)).size());
    // Alt+S leads to the sample text and selects it; End puts the cursor behind the last
    // character.
    x->probe.waitForQuiet(300, 10000);
    if (!x->probe.focusLargestWindow() || !x->probe.pressKeys({"Alt_L", "s"}) ||
        (x->probe.waitForQuiet(200, 10000), !x->probe.pressKeys({"End"}))) {
        state.SkipWithError("the viewer's window cannot be given the keys");
        return;
    }
    x->probe.waitForQuiet(200, 10000);

    int presses = 0;
    int extraPaints = 0;
    bool missed = false;
    for (auto _ : state) {
        const int before = home.paintedChunks();
        const std::optional<XServerProbe::Clock::time_point> pressed = x->probe.pressKeys(
            {presses++ % 2 == 0 ? QStringLiteral("BackSpace") : QStringLiteral("x")});
        const std::optional<XServerProbe::Clock::time_point> painted = x->probe.waitForDamage(
            wholeViewArea, [&] { return home.paintedChunks() > before; }, waitMs);
        if (!pressed || !painted) {
            missed = true;
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*painted - *pressed).count());
        // The next key waits for the screen to settle; a key must cost exactly one paint.
        x->probe.waitForQuiet(50, waitMs);
        const int chunksPainted = home.paintedChunks() - before;
        extraPaints += chunksPainted / chunks - 1;
    }
    if (missed) {
        state.SkipWithError("a key press did not repaint the sample");
        return;
    }
    state.counters["extra_paints"] = extraPaints;
}

// The trace settings that let the bench see a paint begin (status "filterlog", filter
// "font data") cost every trace line a lowercasing and a search; the status "normal" drops the
// fill's lines at once. One fill's three lines per file, in both.
void traceFilterCost(benchmark::State &state)
{
    Trace &traceLog = traceState();
    const Trace::Settings before = traceLog.settings();
    Trace::Settings filterlog = before;
    filterlog.tracestatus = QStringLiteral("filterlog");
    filterlog.tracefilter = QStringLiteral("font data");
    Trace::Settings normal = before;
    normal.tracestatus = QStringLiteral("normal");
    const QString text = QStringLiteral("DejaVu Sans->Book");
    const QString path = QStringLiteral("/home/user/.local/share/fonts/font00001.ttf");
    const QString name = QStringLiteral("font00001.ttf");
    const QString kind = QStringLiteral("N");
    const auto lines = [&] {
        for (int i = 0; i < 1000; ++i) {
            trace(QStringLiteral("data-0"), text, kind);
            trace(QStringLiteral("data-1"), path, kind);
            trace(QStringLiteral("data-2"), name, kind);
        }
    };
    SideBySide steps({{"filterlog",
                       [&] {
                           traceLog.setSettings(filterlog);
                           lines();
                       }},
                      {"normal", [&] {
                           traceLog.setSettings(normal);
                           lines();
                       }}});
    for (auto _ : state)
        state.SetIterationTime(steps.runRound());
    traceLog.setSettings(before);
    steps.report(state);
}

} // namespace

void registerDisplayBenchmarks()
{
    for (const int entries : startupSizes) {
        for (const GeneratedFontFolder::Kind kind : scanKinds) {
            benchmark::RegisterBenchmark(startupName(kind, entries).c_str(), startBesideBounds,
                                         kind, entries)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const int entries : residentSizes) {
        benchmark::RegisterBenchmark(residentName(entries).c_str(), residentPerEntry, entries)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    for (const PaintFont font : paintFonts) {
        for (const int length : keystrokeLengths) {
            benchmark::RegisterBenchmark(keystrokeName(font, length).c_str(), keystrokeLatency,
                                         font, length)
                ->UseManualTime()
                ->Iterations(keystrokes)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark(traceFilterName().c_str(), traceFilterCost)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}
