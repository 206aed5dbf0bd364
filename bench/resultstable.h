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

    enum class Style
    {
        // Columns padded with spaces, for a terminal.
        Text,
        // Markdown tables, for docs/performance.md.
        Markdown
    };
    void print(std::ostream &out, Style style = Style::Text) const;
    // Every ratio of a program step to one of its lower bounds below 0.98, each named: empty
    // when every bound held.
    std::vector<std::string> boundsBroken() const;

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
    // "medians over N repetitions", N the most that any of the benchmarks had, for a title.
    std::string mediansOver(const std::vector<std::string> &names) const;
    // A table of figures: its title and notes, a header and rows of cells, and lines after it.
    struct Table
    {
        std::string title;
        std::vector<std::string> notes;
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> after;

        void print(std::ostream &out, Style style) const;
    };
    Table scanTable() const;
    Table paintTable() const;
    Table shapedPaintTable() const;
    Table startupTable() const;
    Table residentTable() const;
    Table keystrokeTable() const;
    void printTraceCost(std::ostream &out, Style style) const;

    std::ostream &progress;
    std::map<std::string, Figures> figures;
};
