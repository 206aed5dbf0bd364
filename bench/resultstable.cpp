#include "resultstable.h"

#include "benchmarks.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double mixedScanTarget = 1.2;
constexpr double trueTypeScanTarget = 1.3;
constexpr double paintTarget = 1.15;
constexpr double bytesPerEntryTarget = 1024;

std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string timeText(std::optional<double> seconds)
{
    if (!seconds)
        return "-";
    if (*seconds >= 1)
        return format("%.2f s", *seconds);
    if (*seconds >= 1e-3)
        return format("%.2f ms", *seconds * 1e3);
    if (*seconds >= 1e-6)
        return format("%.1f us", *seconds * 1e6);
    return format("%.0f ns", *seconds * 1e9);
}

std::string ratioText(std::optional<double> value)
{
    return value ? format("%.2f", *value) : "-";
}

std::string verdict(std::optional<double> value, double target, const char *pattern = "%.2f")
{
    const std::string limit = "<= " + format(pattern, target) + "  ";
    if (!value)
        return limit + "not measured";
    return limit + (*value <= target ? "met" : "MISSED");
}

std::optional<double> perEntry(std::optional<double> seconds, int entries)
{
    if (!seconds)
        return std::nullopt;
    return *seconds / entries;
}

// "fill_s" is a time, "fill_per_bare" a ratio, anything else a plain number.
std::string counterText(const std::string &name, double value)
{
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "_s") == 0)
        return timeText(value);
    if (name.find("_per_") != std::string::npos)
        return ratioText(value);
    return format("%.0f", value);
}

} // namespace

ResultsTable::ResultsTable(std::ostream &progress) : progress(progress) {}

bool ResultsTable::ReportContext(const Context &context)
{
    PrintBasicContext(&progress, context);
    return true;
}

void ResultsTable::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.run_type != Run::RT_Iteration)
            continue;
        const std::string name = run.run_name.function_name;
        Figures &entry = figures[name];
        if (run.error_occurred) {
            entry.error = run.error_message;
            progress << name << ": " << run.error_message << std::endl;
            continue;
        }
        entry.seconds.push_back(run.GetAdjustedRealTime() /
                                benchmark::GetTimeUnitMultiplier(run.time_unit));
        progress << name << " [" << entry.seconds.size() << '/'
                 << std::max<int64_t>(run.repetitions, 1) << "]:";
        if (run.counters.empty())
            progress << ' ' << timeText(entry.seconds.back());
        for (const auto &[counter, value] : run.counters) {
            entry.counters[counter].push_back(value.value);
            progress << ' ' << counter << ' ' << counterText(counter, value.value);
        }
        progress << std::endl;
    }
}

std::optional<double> ResultsTable::medianSeconds(const std::string &name) const
{
    const auto found = figures.find(name);
    if (found == figures.end() || found->second.seconds.empty() || !found->second.error.empty())
        return std::nullopt;
    return median(found->second.seconds);
}

std::optional<double> ResultsTable::medianCounter(const std::string &name,
                                                  const std::string &counter) const
{
    const auto found = figures.find(name);
    if (found == figures.end() || !found->second.error.empty())
        return std::nullopt;
    const auto values = found->second.counters.find(counter);
    if (values == found->second.counters.end() || values->second.empty())
        return std::nullopt;
    return median(values->second);
}

int ResultsTable::repetitionsOf(const std::string &name) const
{
    const auto found = figures.find(name);
    return found == figures.end() ? 0 : int(found->second.seconds.size());
}

void ResultsTable::print(std::ostream &out) const
{
    printScan(out);
    printPaint(out);
    printStartup(out);
}

void ResultsTable::printScan(std::ostream &out) const
{
    char line[200];
    out << "\nFolder scan: time per entry, medians over "
        << repetitionsOf(scanName(scanKinds[0], scanSizes[0])) << " repetitions\n";
    std::snprintf(line, sizeof line, "%-9s %7s %12s %14s %10s   %s\n", "folder", "entries", "fill",
                  "bare FreeType", "fill/bare", "target");
    out << line;
    for (const GeneratedFontFolder::Kind kind : scanKinds) {
        for (const int entries : scanSizes) {
            const std::string name = scanName(kind, entries);
            const std::optional<double> fillRatio = medianCounter(name, "fill_per_bare");
            const bool targeted = entries == scanSizes[std::size(scanSizes) - 1];
            const double target =
                kind == GeneratedFontFolder::Kind::Mixed ? mixedScanTarget : trueTypeScanTarget;
            std::snprintf(line, sizeof line, "%-9s %7d %12s %14s %10s   %s\n",
                          GeneratedFontFolder::kindName(kind), entries,
                          timeText(perEntry(medianCounter(name, "fill_s"), entries)).c_str(),
                          timeText(perEntry(medianCounter(name, "bare_s"), entries)).c_str(),
                          ratioText(fillRatio).c_str(),
                          targeted ? verdict(fillRatio, target).c_str() : "");
            out << line;
        }
    }
}

void ResultsTable::printPaint(std::ostream &out) const
{
    char line[200];
    out << "\nSample paint: time per paint, medians over "
        << repetitionsOf(paintName(paintFonts[0], paintLengths[0])) << " repetitions\n";
    std::snprintf(line, sizeof line, "%-9s %6s %11s %11s %11s %9s %15s   %s\n", "font", "chars",
                  "paint", "GD work", "FreeType", "paint/GD", "paint/FreeType", "target");
    out << line;
    for (const PaintFont font : paintFonts) {
        for (const int length : paintLengths) {
            const std::string name = paintName(font, length);
            const std::optional<double> gdRatio = medianCounter(name, "paint_per_gd");
            std::snprintf(
                line, sizeof line, "%-9s %6d %11s %11s %11s %9s %15s   %s\n", paintFontName(font),
                length, timeText(medianCounter(name, "paint_s")).c_str(),
                timeText(medianCounter(name, "gd_s")).c_str(),
                timeText(medianCounter(name, "freetype_s")).c_str(), ratioText(gdRatio).c_str(),
                ratioText(medianCounter(name, "paint_per_freetype")).c_str(),
                verdict(gdRatio, paintTarget).c_str());
            out << line;
        }
    }
    out << "A paint before any font is chosen (background and mascot): "
        << timeText(medianSeconds(paintWithoutFontName())) << '\n';
}

void ResultsTable::printStartup(std::ostream &out) const
{
    out << "\nStart-up, main window with " << startupEntries
        << " installed fonts until the first sample is painted: "
        << timeText(medianSeconds(startupName())) << '\n';
    const std::optional<double> bytes = medianCounter(memoryName(), bytesPerEntryCounter);
    out << "Heap held per listed entry, " << memoryEntries
        << " entries beyond an empty list: " << (bytes ? format("%.0f bytes", *bytes) : "-")
        << "   " << verdict(bytes, bytesPerEntryTarget, "%.0f") << '\n';
}
