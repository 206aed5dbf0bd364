#include "bench/benchmarks.h"
#include "bench/heapusage.h"
#include "bench/paintcounter.h"
#include "fontlist/fontlistwidget.h"
#include "mainwindow/mainwindow.h"
#include "sampleview/sampleview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qint64 paintDeadlineMs = 30000;

// From the constructor of the main window, with a Windows folder whose Fonts holds
// startupEntries TrueType fonts, to the end of the first paint of the sample view.
void startMainWindow(benchmark::State &state)
{
    const GeneratedFontFolder windowsFolder(GeneratedFontFolder::Kind::TrueTypeOnly, startupEntries,
                                            QStringLiteral("Fonts"));
    const QTemporaryDir chosenFolder;
    if (!windowsFolder.isValid() || !chosenFolder.isValid()) {
        state.SkipWithError("no font folder");
        return;
    }
    {
        // The chosen folder is empty, so that the installed fonts are all that is listed.
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("lastFolder"), chosenFolder.path());
    }
    qputenv("SystemRoot", QFile::encodeName(windowsFolder.root()));

    bool painted = true;
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        // The form's widgets by their object names, as the tests reach them.
        const auto *sampleView = window->findChild<SampleView *>(QStringLiteral("textEdit"));
        const PaintCounter samplePaints(sampleView->viewport());
        window->show();
        QElapsedTimer waited;
        waited.start();
        while (samplePaints.count() == 0 && waited.elapsed() < paintDeadlineMs)
            QCoreApplication::processEvents();

        state.PauseTiming();
        painted = painted && samplePaints.count() > 0 &&
                  window->findChild<FontListWidget *>(QStringLiteral("listWidget"))->count() ==
                      startupEntries;
        window.reset();
        processPendingEvents();
        state.ResumeTiming();
    }
    qunsetenv("SystemRoot");
    if (!painted)
        state.SkipWithError("the window did not list the fonts and paint the sample");
}

// The heap held by the items of a shown list of memoryEntries fonts, beyond the same list
// showing an empty folder, in the same process. TrueType files, which FreeType opens quickest:
// what an item holds does not depend on the format.
void holdListedEntries(benchmark::State &state)
{
    const GeneratedFontFolder &folder =
        GeneratedFontFolder::shared(GeneratedFontFolder::Kind::TrueTypeOnly, memoryEntries);
    const QTemporaryDir emptyFolder;
    if (!folder.isValid() || !emptyFolder.isValid() || heapBytesInUse() < 0) {
        state.SkipWithError("no font folder, or no way to tell the heap's size");
        return;
    }
    FontListWidget list;
    list.resize(300, 400);
    list.show();
    // A first fill warms what every fill shares (the icon's pixmap, font metrics, the settings
    // store), so that only what the items hold is counted.
    list.fill(folder.path());
    processPendingEvents();

    double bytesPerEntry = 0;
    for (auto _ : state) {
        list.fill(emptyFolder.path());
        processPendingEvents();
        const qint64 before = heapBytesInUse();
        list.fill(folder.path());
        processPendingEvents();
        const qint64 after = heapBytesInUse();
        bytesPerEntry = double(after - before) / memoryEntries;
    }
    state.counters[bytesPerEntryCounter] = bytesPerEntry;
}

} // namespace

void registerStartupBenchmarks()
{
    benchmark::RegisterBenchmark(startupName().c_str(), startMainWindow)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(memoryName().c_str(), holdListedEntries)->Iterations(1);
    registerDisplayBenchmarks();
}
