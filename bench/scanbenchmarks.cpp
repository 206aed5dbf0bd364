#include "benchmarks.h"
#include "fontlistwidget.h"
#include "freetypeface.h"
#include "freetypelibrary.h"
#include "sidebyside.h"

#include <benchmark/benchmark.h>

namespace {

// The least that listing these fonts can cost: one FreeType library, and every file opened for
// its face record and released, with nothing else around it.
int openFacesOnly(const GeneratedFontFolder &folder)
{
    int unreadable = 0;
    const FreeTypeLibrary library;
    for (const QByteArray &file : folder.files()) {
        const FreeTypeFace face(library.get(), file.constData());
        if (!face)
            ++unreadable;
    }
    return unreadable;
}

// FontListWidget::fill on a shown list, as when the user picks a folder, so that every insertion
// reaches a live view; beside it, in the same rounds, FreeType alone on the same files. The
// layout and paint that a fill leaves to the event loop run untimed after each round, so that
// every fill starts from a settled, full list, as in the program.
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

    int unreadable = 0;
    SideBySide steps({{"fill", [&] { list.fill(folder.path()); }},
                      {"bare", [&] { unreadable += openFacesOnly(folder); }}});
    for (auto _ : state) {
        state.SetIterationTime(steps.runRound());
        processPendingEvents();
    }
    if (list.count() != entries || unreadable > 0) {
        state.SkipWithError("the list does not hold one readable font per file");
        return;
    }
    steps.report(state);
}

} // namespace

void registerScanBenchmarks()
{
    for (const GeneratedFontFolder::Kind kind : scanKinds) {
        for (const int entries : scanSizes) {
            benchmark::RegisterBenchmark(scanName(kind, entries).c_str(), fillBesideFreeType, kind,
                                         entries)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}
