/*
 * Keeps one list of seconds per step, to which every runRound() adds one entry, so that report()
 * can pair the entries of a round by index.
 */
#include "bench/sidebyside.h"

#include "bench/benchmarks.h"

#include <chrono>
#include <utility>

namespace {

size_t instances = 0;

} // namespace

// The sizes come from the member, which is declared before seconds and so already filled; the
// parameter of the same name has been moved from by then.
SideBySide::SideBySide(std::vector<Step> steps)
    : steps(std::move(steps)), seconds(this->steps.size()), firstStep(instances++)
{
}

double SideBySide::runRound()
{
    const size_t n = steps.size();
    for (size_t k = 0; k < n; ++k) {
        // With three steps and firstStep 1, round 0 runs steps 1, 2, 0 and round 1 runs 2, 0, 1.
        const size_t step = (firstStep + rounds + k) % n;
        if (steps[step].timed) {
            seconds[step].push_back(steps[step].timed());
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        steps[step].run();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        seconds[step].push_back(taken.count());
    }
    ++rounds;
    // Entry 0 is the program's step wherever the turn placed it; there must be at least one step.
    return seconds[0].back();
}

void SideBySide::report(benchmark::State &state) const
{
    if (rounds == 0)
        return;
    for (size_t step = 0; step < steps.size(); ++step)
        state.counters[steps[step].name + "_s"] = median(seconds[step]);
    for (size_t bound = 1; bound < steps.size(); ++bound) {
        std::vector<double> ratios;
        for (size_t round = 0; round < rounds; ++round)
            ratios.push_back(seconds[0][round] / seconds[bound][round]);
        state.counters[steps[0].name + (steps[bound].comparison ? "_against_" : "_per_") +
                       steps[bound].name] = median(ratios);
    }
}
