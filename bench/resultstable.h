#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Collects every repetition of every benchmark, shows each repetition's figures as it ends, and
// at the end sets the medians over the repetitions of a program step and of its lower bounds
// side by side, with their ratios and the targets that those must meet.
class ResultsTable : public benchmark::BenchmarkReporter
{
public:
    explicit ResultsTable(std::ostream &progress);

    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;

    void print(std::ostream &out) const;

private:
    struct Figures
    {
        std::vector<double> seconds;
        std::map<std::string, std::vector<double>> counters;
        std::string error;
    };

    std::optional<double> medianSeconds(const std::string &name) const;
    std::optional<double> medianCounter(const std::string &name, const std::string &counter) const;
    int repetitionsOf(const std::string &name) const;
    // The most repetitions that any of the benchmarks had.
    int repetitionsOf(const std::vector<std::string> &names) const;
    void printScan(std::ostream &out) const;
    void printPaint(std::ostream &out) const;
    void printStartup(std::ostream &out) const;

    std::ostream &progress;
    std::map<std::string, Figures> figures;
};
