#include "bench/benchmarks.h"
#include "bench/facebound.h"
#include "bench/paintcounter.h"
#include "bench/sidebyside.h"
#include "fontlist/fontlistwidget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// What the user waits for when a folder is chosen: FontListWidget::fill on a shown list, as when
// the user picks a folder, and then the layout and the paint of the list that the fill leaves to
// the event loop, up to the end of the list's next paint. Beside it, in the same rounds, FreeType
// alone on the same files (FaceBound), the bound. The fill's own part of the step is kept as
// well, so that the layout's share can be told apart.
void fillBesideFreeType(benchmark::State &state, GeneratedFontFolder::Kind kind, int entries)
{
    const GeneratedFontFolder &folder = GeneratedFontFolder::shared(kind, entries);
    if (!folder.isValid()) {
        state.SkipWithError(folder.errorString().toUtf8().constData());
        return;
    }
    FontListWidget list;
    list.resize(300, 400);
    list.show();
    // Every timed fill first clears as many items as it lists, as a refill in the program does;
    // TrueType files fill the list quickest.
    list.fill(GeneratedFontFolder::shared(GeneratedFontFolder::Kind::TrueTypeOnly, entries).path());
    processPendingEvents();
    const PaintCounter paints(list.viewport());
    FaceBound bound(folder);

    int unreadable = 0;
    bool paintedEveryRound = true;
    std::vector<double> fillSeconds;
    bool boundFailed = false;
    std::vector<double> mapped;
    std::vector<double> read;
    std::vector<double> stream;
    SideBySide steps({{"fill",
                       [&] {
                           const int paintsBefore = paints.count();
                           const auto start = std::chrono::steady_clock::now();
                           list.fill(folder.path());
                           const std::chrono::duration<double> filled =
                               std::chrono::steady_clock::now() - start;
                           fillSeconds.push_back(filled.count());
                           paintedEveryRound =
                               processEventsUntil([&] { return paints.count() > paintsBefore; }) &&
                               paintedEveryRound;
                       }},
                      {"bare", nullptr, [&] {
                           const std::optional<FaceBound::Seconds> seconds = bound.run(&unreadable);
                           boundFailed = boundFailed || !seconds;
                           mapped.push_back(seconds ? seconds->mapped : 0);
                           read.push_back(seconds ? seconds->read : 0);
                           stream.push_back(seconds ? seconds->stream : 0);
                           return seconds ? seconds->fastest() : 0;
                       }}});
    for (auto _ : state) {
        state.SetIterationTime(steps.runRound());
        processPendingEvents();
    }
    if (boundFailed || !bound.isValid()) {
        state.SkipWithError(bound.errorString().toUtf8().constData());
        return;
    }
    if (list.count() != entries || unreadable > 0) {
        state.SkipWithError("the list does not hold one readable font per file");
        return;
    }
    if (!paintedEveryRound) {
        state.SkipWithError("the list did not paint after a fill");
        return;
    }
    steps.report(state);
    state.counters["fillonly_s"] = median(fillSeconds);
    state.counters["baremapped_s"] = median(mapped);
    state.counters["bareread_s"] = median(read);
    state.counters["stream_s"] = median(stream);
}

} // namespace

void registerScanBenchmarks()
{
    for (const GeneratedFontFolder::Kind kind : scanKinds) {
        for (const int entries : scanSizes) {
            if (!isScanned(kind, entries))
                continue;
            benchmark::RegisterBenchmark(scanName(kind, entries).c_str(), fillBesideFreeType, kind,
                                         entries)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}
