#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// Times a program step beside its lower bounds: one run of each per round, in an order that
// turns from round to round, so that a busy machine slows all of them alike and every ratio
// compares runs taken moments apart.
class SideBySide
{
public:
    struct Step
    {
        std::string name;
        std::function<void()> run;
        // Where set, the step is timed by what runs it (a process of its own, say) and returns
        // its seconds; run is not called.
        std::function<double()> timed = nullptr;
        // A step set beside the program's for comparison (what another program does), not as
        // one of its lower bounds.
        bool comparison = false;
    };

    // The first step is the program's; the others are its lower bounds.
    explicit SideBySide(std::vector<Step> steps);

    // Runs every step once and returns the seconds of the program's step.
    double runRound();

    // Sets the counters "<step>_s", each step's median seconds, and "<program>_per_<bound>", the
    // median of the rounds' ratios of the program's step to each bound ("_against_" for a
    // comparison).
    void report(benchmark::State &state) const;

private:
    std::vector<Step> steps;
    std::vector<std::vector<double>> seconds;
    size_t rounds = 0;
    // Where the turning order starts: one further for every new instance, so that a benchmark
    // repeated with a single round each time does not always run the same step first.
    size_t firstStep;
};
