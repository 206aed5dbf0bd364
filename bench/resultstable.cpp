#include "bench/resultstable.h"

#include "bench/benchmarks.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double mixedScanTarget = 1.2;
constexpr double trueTypeScanTarget = 1.05;
// A key press with a large font, against the same with DejaVu Sans, at 10 characters.
constexpr double largeFontKeystrokeTarget = 1.2;
constexpr double paintTarget = 1.05;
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

// The one figure over the other, where both were measured.
std::optional<double> quotient(std::optional<double> numerator, std::optional<double> denominator)
{
    if (!numerator || !denominator)
        return std::nullopt;
    return *numerator / *denominator;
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

// Every benchmark name of a table's rows.
template <typename Kinds, typename Sizes, typename Name>
std::vector<std::string> namesOf(const Kinds &kinds, const Sizes &sizes, Name name)
{
    std::vector<std::string> names;
    for (const auto kind : kinds)
        for (const int size : sizes)
            names.push_back(name(kind, size));
    return names;
}

std::string startupNameOf(GeneratedFontFolder::Kind kind, int entries)
{
    return startupName(kind, entries);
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

int ResultsTable::repetitionsOf(const std::vector<std::string> &names) const
{
    int most = 0;
    for (const std::string &name : names)
        most = std::max(most, repetitionsOf(name));
    return most;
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
        << repetitionsOf(namesOf(scanKinds, scanSizes, scanName)) << " repetitions\n";
    std::snprintf(line, sizeof line, "%-9s %7s %10s %13s %14s %11s %10s   %s\n", "folder",
                  "entries", "fill", "fill+layout", "bare FreeType", "via stream", "(f+l)/bare",
                  "target");
    out << line;
    for (const GeneratedFontFolder::Kind kind : scanKinds) {
        for (const int entries : scanSizes) {
            if (!isScanned(kind, entries))
                continue;
            const std::string name = scanName(kind, entries);
            const std::optional<double> fillRatio = medianCounter(name, "fill_per_bare");
            const bool mixed = kind == GeneratedFontFolder::Kind::Mixed;
            const bool targeted = mixed ? entries == 10000 : entries >= 2000;
            const double target = mixed ? mixedScanTarget : trueTypeScanTarget;
            std::snprintf(line, sizeof line, "%-9s %7d %10s %13s %14s %11s %10s   %s\n",
                          GeneratedFontFolder::kindName(kind), entries,
                          timeText(perEntry(medianCounter(name, "fillonly_s"), entries)).c_str(),
                          timeText(perEntry(medianCounter(name, "fill_s"), entries)).c_str(),
                          timeText(perEntry(medianCounter(name, "bare_s"), entries)).c_str(),
                          timeText(perEntry(medianCounter(name, "stream_s"), entries)).c_str(),
                          ratioText(fillRatio).c_str(),
                          targeted ? verdict(fillRatio, target).c_str() : "");
            out << line;
        }
    }
}

void ResultsTable::printPaint(std::ostream &out) const
{
    char line[240];
    out << "\nSample paint: time per paint, medians over "
        << repetitionsOf(namesOf(paintFonts, paintLengths, paintName)) << " repetitions\n"
        << "GD+decode: GD's calls, PNG encoding and decoding; FreeType all/visible: every glyph, "
           "or "
           "those of the visible chunks; Qt: QPainter::drawText\n";
    std::snprintf(line, sizeof line, "%-9s %5s %10s %10s %10s %10s %10s %7s %8s %8s   %s\n", "font",
                  "chars", "paint", "GD+decode", "FT all", "FT visible", "Qt", "p/GD", "p/visib",
                  "p/Qt", "target (p/GD)");
    out << line;
    for (const PaintFont font : paintFonts) {
        for (const int length : paintLengths) {
            const std::string name = paintName(font, length);
            const std::optional<double> gdRatio = medianCounter(name, "paint_per_gd");
            std::snprintf(line, sizeof line, "%-9s %5d %10s %10s %10s %10s %10s %7s %8s %8s   %s\n",
                          paintFontName(font), length,
                          timeText(medianCounter(name, "paint_s")).c_str(),
                          timeText(medianCounter(name, "gd_s")).c_str(),
                          timeText(medianCounter(name, "freetype_s")).c_str(),
                          timeText(medianCounter(name, "visible_s")).c_str(),
                          timeText(medianCounter(name, "qt_s")).c_str(), ratioText(gdRatio).c_str(),
                          ratioText(medianCounter(name, "paint_per_visible")).c_str(),
                          ratioText(medianCounter(name, "paint_per_qt")).c_str(),
                          verdict(gdRatio, paintTarget).c_str());
            out << line;
        }
    }
    out << "A paint before any font is chosen (background and mascot): "
        << timeText(medianSeconds(paintWithoutFontName())) << '\n';

    out << "\nSample paint in DejaVu Sans with the program's GD (shaping) beside the system's GD "
           "(unshaped), medians over "
        << repetitionsOf(namesOf(shapedScripts, shapedLengths, shapedPaintName))
        << " repetitions\n";
    std::snprintf(line, sizeof line, "%-7s %5s %10s %10s %12s %7s %10s   %s\n", "script", "chars",
                  "paint", "GD+decode", "system GD+d", "p/GD", "GD/system", "target (p/GD)");
    out << line;
    for (const ShapedScript script : shapedScripts) {
        for (const int length : shapedLengths) {
            const std::string name = shapedPaintName(script, length);
            const std::optional<double> gdRatio = medianCounter(name, "paint_per_gd");
            const std::optional<double> gd = medianCounter(name, "gd_s");
            const std::optional<double> system = medianCounter(name, "systemgd_s");
            std::snprintf(
                line, sizeof line, "%-7s %5d %10s %10s %12s %7s %10s   %s\n",
                shapedScriptName(script), length, timeText(medianCounter(name, "paint_s")).c_str(),
                timeText(gd).c_str(), timeText(system).c_str(), ratioText(gdRatio).c_str(),
                ratioText(quotient(gd, system)).c_str(), verdict(gdRatio, paintTarget).c_str());
            out << line;
        }
    }
}

void ResultsTable::printStartup(std::ostream &out) const
{
    char line[240];
    out << "\nStart-up under X: from the launch to the first painted sample, medians over "
        << repetitionsOf(namesOf(scanKinds, startupSizes, startupNameOf)) << " repetitions\n"
        << "floor: an empty Qt window; text floor: a Qt window with one line of text; bare: "
           "FreeType alone on the same files\n";
    std::snprintf(line, sizeof line, "%-9s %7s %10s %10s %10s %10s %8s %15s %11s\n", "folder",
                  "entries", "quibron", "floor", "text floor", "bare", "q/bare", "(q-floor)/bare",
                  "cold cache");
    out << line;
    for (const int entries : startupSizes) {
        for (const GeneratedFontFolder::Kind kind : scanKinds) {
            const std::string name = startupName(kind, entries);
            std::snprintf(line, sizeof line, "%-9s %7d %10s %10s %10s %10s %8s %15s %11s\n",
                          GeneratedFontFolder::kindName(kind), entries,
                          timeText(medianCounter(name, "quibron_s")).c_str(),
                          timeText(medianCounter(name, "floor_s")).c_str(),
                          timeText(medianCounter(name, "textfloor_s")).c_str(),
                          timeText(medianCounter(name, "bare_s")).c_str(),
                          ratioText(medianCounter(name, "quibron_per_bare")).c_str(),
                          ratioText(medianCounter(name, "abovefloor_per_bare")).c_str(),
                          timeText(medianCounter(name, "coldcache_s")).c_str());
            out << line;
        }
    }
    out << "In this process, on the offscreen platform: main window with " << startupEntries
        << " installed fonts until the first sample is painted: "
        << timeText(medianSeconds(startupName())) << '\n';

    out << "\nResident memory per installed TrueType entry beyond one, at the first painted "
           "sample, medians\n"
        << "viewer: fonts in $XDG_DATA_HOME/fonts; Windows folder: the same fonts under "
           "SystemRoot, unseen by fontconfig;\ntext floor: a Qt window with one line of text and "
           "the fonts in $XDG_DATA_HOME/fonts\n";
    std::snprintf(line, sizeof line, "%7s %15s %15s %15s   %s\n", "entries", "viewer",
                  "Windows folder", "text floor", "target (viewer)");
    out << line;
    for (const int entries : residentSizes) {
        const std::string name = residentName(entries);
        const std::optional<double> bytes = medianCounter(name, bytesPerEntryCounter);
        const std::optional<double> windows = medianCounter(name, "windowsfolder_bytes_per_entry");
        const std::optional<double> floor = medianCounter(name, "textfloor_bytes_per_entry");
        std::snprintf(line, sizeof line, "%7d %15s %15s %15s   %s\n", entries,
                      bytes ? format("%.0f bytes", *bytes).c_str() : "-",
                      windows ? format("%.0f bytes", *windows).c_str() : "-",
                      floor ? format("%.0f bytes", *floor).c_str() : "-",
                      verdict(bytes, bytesPerEntryTarget, "%.0f").c_str());
        out << line;
    }
    const std::optional<double> heap = medianCounter(memoryName(), bytesPerEntryCounter);
    std::snprintf(line, sizeof line,
                  "Heap held by a refilled list, %5d entries beyond none: %10s\n", memoryEntries,
                  heap ? format("%.0f bytes", *heap).c_str() : "-");
    out << line;

    out << "\nKeystroke in the sample text under X, to the repainted sample on the screen; "
           "medians over "
        << repetitionsOf(namesOf(paintFonts, keystrokeLengths, keystrokeName))
        << " repetitions of the mean over the keys\n";
    std::snprintf(line, sizeof line, "%-9s %6s %11s %13s %13s   %s\n", "font", "chars", "latency",
                  "extra paints", "/truetype", "target (/truetype)");
    out << line;
    for (const PaintFont font : paintFonts) {
        for (const int length : keystrokeLengths) {
            const std::string name = keystrokeName(font, length);
            const std::optional<double> extra = medianCounter(name, "extra_paints");
            const std::optional<double> latency = medianSeconds(name);
            const std::optional<double> dejaVu =
                medianSeconds(keystrokeName(PaintFont::TrueType, length));
            const std::optional<double> ratio = quotient(latency, dejaVu);
            const bool large = font == PaintFont::LargeCjk || font == PaintFont::Padded;
            std::snprintf(line, sizeof line, "%-9s %6d %11s %13s %13s   %s\n", paintFontName(font),
                          length, timeText(latency).c_str(),
                          extra ? format("%.0f", *extra).c_str() : "-", ratioText(ratio).c_str(),
                          large && length == keystrokeLengths[0]
                              ? verdict(ratio, largeFontKeystrokeTarget).c_str()
                              : "");
            out << line;
        }
    }

    const std::string traceName = traceFilterName();
    const std::optional<double> filtered = medianCounter(traceName, "filterlog_s");
    const std::optional<double> normal = medianCounter(traceName, "normal_s");
    out << "\nThe trace settings of the X benchmarks (filterlog on \"font data\"): "
        << timeText(filtered ? std::optional<double>(*filtered / 3000) : std::nullopt)
        << " per trace line of a fill, against "
        << timeText(normal ? std::optional<double>(*normal / 3000) : std::nullopt)
        << " in the normal status\n";
}
