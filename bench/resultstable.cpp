/*
 * Files the seconds and counters of benchmark repetitions under the benchmark's name and turns
 * them into tables of medians. The benchmark library drives the first half through ReportRuns,
 * which fills the figures map and echoes each repetition to the progress stream. print and
 * boundsBroken belong after the runs and read that map without changing it. The table builders
 * look cells up by benchmark and counter name, and an absent figure travels as an empty optional
 * until it is shown as a dash or as "not measured". Counter names here must match the reported
 * ones, or their cells stay empty.
 */
#include "bench/resultstable.h"

#include "bench/benchmarks.h"

#include <algorithm>
#include <cstdio>

namespace {

// The largest fill_per_bare that a mixed folder may have; scanTable applies it at 10000 entries
// only.
constexpr double mixedScanTarget = 1.2;
// The same limit for a folder that is not mixed, applied from 2000 entries up.
constexpr double trueTypeScanTarget = 1.05;
// A key press with a large font, against the same with DejaVu Sans, at 10 characters.
constexpr double largeFontKeystrokeTarget = 1.2;
// The limit of paint_per_gd in both the plain and the shaped paint table: 5 percent above GD's
// calls with the PNG encoding and decoding.
constexpr double paintTarget = 1.05;
// In bytes, compared with a counter that is already per entry.
constexpr double bytesPerEntryTarget = 1024;
// A program step measured faster than its lower bound shows a bound that does more, or runs
// slower, than the least way to do the same work; below this ratio the run fails. The margin
// is the rounds' noise on a quiet machine.
constexpr double lowestRatioToBound = 0.98;

// The pattern must take exactly one double, since snprintf cannot check it. Text beyond 63
// characters is cut off, not written past the buffer.
std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Picks the unit by size, so that 0.0123 s reads "12.30 ms" and 0.00005 s reads "50.0 us". An
// empty optional becomes a dash, which lets table cells pass a missing figure straight through.
std::string timeText(std::optional<double> seconds)
{
    if (!seconds)
        return "-";
    // The unit is chosen before rounding, so a value just under a threshold keeps the smaller
    // unit: 0.9999996 s prints as "1000.00 ms".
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

// The pattern formats the limit alone; the measured value stands in a column of its own. For a
// ratio of 1.01 against 1.05 the cell reads "<= 1.05  met".
std::string verdict(std::optional<double> value, double target, const char *pattern = "%.2f")
{
    const std::string limit = "<= " + format(pattern, target) + "  ";
    if (!value)
        return limit + "not measured";
    // The unrounded value is compared, and a value equal to the target passes. A ratio of 1.052
    // therefore shows as 1.05 in its column and still misses a target of 1.05.
    return limit + (*value <= target ? "met" : "MISSED");
}

// The one figure over the other, where both were measured.
std::optional<double> quotient(std::optional<double> numerator, std::optional<double> denominator)
{
    if (!numerator || !denominator)
        return std::nullopt;
    return *numerator / *denominator;
}

// The scan's counters hold the time of a whole folder; 0.5 s over 10000 entries becomes 50 us. The
// number of entries must not be 0.
std::optional<double> perEntry(std::optional<double> seconds, int entries)
{
    if (!seconds)
        return std::nullopt;
    return *seconds / entries;
}

// "fill_s" is a time, "fill_per_bare" a ratio, anything else a plain number.
std::string counterText(const std::string &name, double value)
{
    // The size test keeps the unsigned subtraction from wrapping on a short name, and asks for at
    // least one character before the suffix.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "_s") == 0)
        return timeText(value);
    // The two infixes differ on purpose for boundsBroken: it tests counters with "_per_" against
    // the lower bound and passes over those with "_against_". Here both are printed alike.
    if (name.find("_per_") != std::string::npos || name.find("_against_") != std::string::npos)
        return ratioText(value);
    return format("%.0f", value);
}

// Every benchmark name of a table's rows.
template <typename Kinds, typename Sizes, typename Name>
std::vector<std::string> namesOf(const Kinds &kinds, const Sizes &sizes, Name name)
{
    // Takes the full product of kinds and sizes, including pairs that isScanned leaves out. Such a
    // name has no figures and counts as 0 repetitions, so it cannot change the maximum that
    // mediansOver shows.
    std::vector<std::string> names;
    for (const auto kind : kinds)
        for (const int size : sizes)
            names.push_back(name(kind, size));
    return names;
}

// startupName is also called without arguments. This wrapper gives namesOf one function of exactly
// the form that it calls, so that the type of its Name parameter can be deduced.
std::string startupNameOf(GeneratedFontFolder::Kind kind, int entries)
{
    return startupName(kind, entries);
}

} // namespace

// Only a reference is kept, so the stream must outlive the table.
ResultsTable::ResultsTable(std::ostream &progress) : progress(progress) {}

// The library runs the benchmarks only if this returns true.
bool ResultsTable::ReportContext(const Context &context)
{
    PrintBasicContext(&progress, context);
    return true;
}

// Called by the library during the run with the repetitions that have ended. Appends to the
// figures, so several calls for one name add up to one set of values.
void ResultsTable::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // The library's aggregates, such as its own mean and median, arrive as runs too. Filed
        // with the rest, they would count as extra repetitions and shift the medians taken here.
        if (run.run_type != Run::RT_Iteration)
            continue;
        const std::string name = run.run_name.function_name;
        Figures &entry = figures[name];
        // One failed repetition blanks the benchmark: medianSeconds, medianCounter and
        // boundsBroken pass over an entry with an error, even if other repetitions gave values. A
        // later error replaces the earlier text.
        if (run.error_occurred) {
            entry.error = run.error_message;
            progress << name << ": " << run.error_message << std::endl;
            continue;
        }
        // The adjusted time is per iteration and in the run's own unit. Dividing by the units in a
        // second brings all benchmarks to seconds: 12.5 ms / 1000 = 0.0125 s.
        entry.seconds.push_back(run.GetAdjustedRealTime() /
                                benchmark::GetTimeUnitMultiplier(run.time_unit));
        // The first number counts the repetitions filed without an error, this one included. The
        // lower limit of 1 makes a run without set repetitions read "[1/1]" rather than "[1/0]".
        progress << name << " [" << entry.seconds.size() << '/'
                 << std::max<int64_t>(run.repetitions, 1) << "]:";
        // The run's own time is shown only when there are no counters to show, but it is stored
        // either way, because keystrokeTable needs it beside a counter.
        if (run.counters.empty())
            progress << ' ' << timeText(entry.seconds.back());
        for (const auto &[counter, value] : run.counters) {
            entry.counters[counter].push_back(value.value);
            progress << ' ' << counter << ' ' << counterText(counter, value.value);
        }
        progress << std::endl;
    }
}

// Empty when the benchmark did not run, has no values or reported an error, so median is not asked
// about an empty list here. find is used because a lookup must not add a name to the map.
std::optional<double> ResultsTable::medianSeconds(const std::string &name) const
{
    const auto found = figures.find(name);
    if (found == figures.end() || found->second.seconds.empty() || !found->second.error.empty())
        return std::nullopt;
    return median(found->second.seconds);
}

// As medianSeconds, with one more case: a benchmark that ran but did not report this counter also
// gives an empty optional.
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

// Does not look at the error, so a benchmark whose cells are all dashes still counts the
// repetitions that succeeded.
int ResultsTable::repetitionsOf(const std::string &name) const
{
    const auto found = figures.find(name);
    return found == figures.end() ? 0 : int(found->second.seconds.size());
}

// The maximum, not the sum: benchmarks with 5, 3 and 0 repetitions give 5. Rows with fewer
// repetitions are not marked as such in the table.
int ResultsTable::repetitionsOf(const std::vector<std::string> &names) const
{
    int most = 0;
    for (const std::string &name : names)
        most = std::max(most, repetitionsOf(name));
    return most;
}

std::string ResultsTable::mediansOver(const std::vector<std::string> &names) const
{
    return "medians over " + std::to_string(repetitionsOf(names)) + " repetitions";
}

// The tables are built afresh from the figures on each call, so the same results can be printed in
// both styles, one after the other.
void ResultsTable::print(std::ostream &out, Style style) const
{
    for (const Table &table : {scanTable(), paintTable(), shapedPaintTable(), startupTable(),
                               residentTable(), keystrokeTable()})
        table.print(out, style);
    printTraceCost(out, style);
}

// Works in two passes, since a column's width is known only after all its cells have been seen.
// Widths are counted in bytes, so the columns line up only for text with one byte per character.
void ResultsTable::Table::print(std::ostream &out, Style style) const
{
    const bool markdown = style == Style::Markdown;
    out << '\n' << (markdown ? "**" + title + "**" : title) << '\n';
    // Two spaces at the end of a line are Markdown's line break; without them the notes would run
    // together into one paragraph.
    for (const std::string &note : notes)
        out << note << (markdown ? "  \n" : "\n");
    std::vector<size_t> widths(header.size());
    for (size_t column = 0; column < header.size(); ++column) {
        widths[column] = header[column].size();
        // Every row must have as many cells as the header: at() throws on a shorter one, and line
        // would index past the widths on a longer one.
        for (const std::vector<std::string> &row : rows)
            widths[column] = std::max(widths[column], row.at(column).size());
    }
    // The first column (a name) and the last (a verdict) are read from the left.
    const auto line = [&](const std::vector<std::string> &cells) {
        std::string text = markdown ? "|" : "";
        for (size_t column = 0; column < cells.size(); ++column) {
            const std::string &cell = cells[column];
            // Cannot wrap below zero, because the width is the maximum over the header and all
            // rows.
            const std::string pad(widths[column] - cell.size(), ' ');
            const bool left = column == 0 || column + 1 == cells.size();
            if (markdown)
                text += ' ' + (left ? cell + pad : pad + cell) + " |";
            else
                text += (column ? "  " : "") + (left ? cell + pad : pad + cell);
        }
        // An empty or short last cell, as in a row without a target, would otherwise leave its
        // padding at the end of a terminal line. Markdown rows end in a bar and keep theirs.
        while (!markdown && !text.empty() && text.back() == ' ')
            text.pop_back();
        out << text << '\n';
    };
    if (markdown)
        out << '\n';
    line(header);
    if (markdown) {
        // The colon marks the side to which Markdown aligns the column. It takes one place of the
        // width, so a left column 5 wide gets ":----" and a right one "----:". A column must be at
        // least 1 wide, or the number of dashes would wrap around; a header text that is not empty
        // ensures that.
        std::string rule = "|";
        for (size_t column = 0; column < header.size(); ++column) {
            const bool left = column == 0 || column + 1 == header.size();
            rule +=
                (left ? " :" : " ") + std::string(widths[column] - 1, '-') + (left ? " |" : ": |");
        }
        out << rule << '\n';
    }
    for (const std::vector<std::string> &row : rows)
        line(row);
    // Without a blank line Markdown would read the text that follows as another row of the table.
    if (markdown && !after.empty())
        out << '\n';
    for (const std::string &text : after)
        out << text << (markdown ? "  \n" : "\n");
}

ResultsTable::Table ResultsTable::scanTable() const
{
    Table table;
    table.title =
        "Folder scan: time per entry, " + mediansOver(namesOf(scanKinds, scanSizes, scanName));
    table.notes = {"bare FreeType: FreeType alone on the same files, the fastest in each round "
                   "of three ways: mapped (FT_New_Face) and read (FT_Open_Face on blocks of "
                   "positioned reads), each with the two names and FT_Done_Face, in a process of "
                   "its own; via stream (the scan's own open and stream), in the bench's process"};
    table.header = {"folder", "entries", "fill",       "fill+layout", "bare FreeType",
                    "mapped", "read",    "via stream", "(f+l)/bare",  "target"};
    for (const GeneratedFontFolder::Kind kind : scanKinds) {
        for (const int entries : scanSizes) {
            // Leaves out pairs that registerScanBenchmarks does not register either, which would
            // only give rows of dashes.
            if (!isScanned(kind, entries))
                continue;
            const std::string name = scanName(kind, entries);
            // The median of the ratios that the repetitions reported, not the quotient of the two
            // medians shown, so it can differ a little from what a reader computes from the cells.
            const std::optional<double> fillRatio = medianCounter(name, "fill_per_bare");
            const bool mixed = kind == GeneratedFontFolder::Kind::Mixed;
            // The other sizes still show their ratio, but with an empty target cell, so they can
            // neither meet nor miss one.
            const bool targeted = mixed ? entries == 10000 : entries >= 2000;
            const double target = mixed ? mixedScanTarget : trueTypeScanTarget;
            // The names are easily confused: fillonly_s is FontListWidget::fill by itself, for the
            // "fill" column, while fill_s is the whole step up to the list's next paint, for
            // "fill+layout". The ratio and its target concern the whole step.
            table.rows.push_back({GeneratedFontFolder::kindName(kind), std::to_string(entries),
                                  timeText(perEntry(medianCounter(name, "fillonly_s"), entries)),
                                  timeText(perEntry(medianCounter(name, "fill_s"), entries)),
                                  timeText(perEntry(medianCounter(name, "bare_s"), entries)),
                                  timeText(perEntry(medianCounter(name, "baremapped_s"), entries)),
                                  timeText(perEntry(medianCounter(name, "bareread_s"), entries)),
                                  timeText(perEntry(medianCounter(name, "stream_s"), entries)),
                                  ratioText(fillRatio),
                                  targeted ? verdict(fillRatio, target) : ""});
        }
    }
    return table;
}

ResultsTable::Table ResultsTable::paintTable() const
{
    Table table;
    table.title = "Sample paint: time per paint, " +
                  mediansOver(namesOf(paintFonts, paintLengths, paintName));
    table.notes = {"GD+decode: GD's calls, PNG encoding and decoding; FreeType all/visible: every "
                   "glyph, or those of the visible chunks; Qt: QPainter::drawText"};
    table.header = {"font", "chars", "paint",   "GD+decode", "FT all",       "FT visible",
                    "Qt",   "p/GD",  "p/visib", "p/Qt",      "target (p/GD)"};
    for (const PaintFont font : paintFonts) {
        for (const int length : paintLengths) {
            const std::string name = paintName(font, length);
            const std::optional<double> gdRatio = medianCounter(name, "paint_per_gd");
            // Three ratios are shown, but only the one to GD has a target. The one to Qt is named
            // paint_against_qt, without "_per_", so boundsBroken does not require the paint to be
            // slower than Qt.
            table.rows.push_back(
                {paintFontName(font), std::to_string(length),
                 timeText(medianCounter(name, "paint_s")), timeText(medianCounter(name, "gd_s")),
                 timeText(medianCounter(name, "freetype_s")),
                 timeText(medianCounter(name, "visible_s")), timeText(medianCounter(name, "qt_s")),
                 ratioText(gdRatio), ratioText(medianCounter(name, "paint_per_visible")),
                 ratioText(medianCounter(name, "paint_against_qt")),
                 verdict(gdRatio, paintTarget)});
        }
    }
    // This benchmark's figure is its own measured time and not a counter, hence medianSeconds.
    table.after = {"A paint before any font is chosen (background and mascot): " +
                   timeText(medianSeconds(paintWithoutFontName()))};
    return table;
}

ResultsTable::Table ResultsTable::shapedPaintTable() const
{
    Table table;
    table.title = "Sample paint in DejaVu Sans with the program's GD (shaping) beside the system's "
                  "GD (unshaped), " +
                  mediansOver(namesOf(shapedScripts, shapedLengths, shapedPaintName));
    table.notes = {"system GD+d: the system's unshaped GD doing GD+decode's part, a comparison"};
    table.header = {"script",      "chars", "paint",     "GD+decode",
                    "system GD+d", "p/GD",  "GD/system", "target (p/GD)"};
    for (const ShapedScript script : shapedScripts) {
        for (const int length : shapedLengths) {
            const std::string name = shapedPaintName(script, length);
            const std::optional<double> gdRatio = medianCounter(name, "paint_per_gd");
            const std::optional<double> gd = medianCounter(name, "gd_s");
            const std::optional<double> system = medianCounter(name, "systemgd_s");
            // GD/system is computed here from the two medians, unlike p/GD, which is the median of
            // a reported ratio. It is a comparison without a target, and a dash if either time is
            // missing.
            table.rows.push_back({shapedScriptName(script), std::to_string(length),
                                  timeText(medianCounter(name, "paint_s")), timeText(gd),
                                  timeText(system), ratioText(gdRatio),
                                  ratioText(quotient(gd, system)), verdict(gdRatio, paintTarget)});
        }
    }
    return table;
}

ResultsTable::Table ResultsTable::startupTable() const
{
    Table table;
    table.title = "Start-up under X: from the launch to the first painted sample, " +
                  mediansOver(namesOf(scanKinds, startupSizes, startupNameOf));
    table.notes = {"floor: an empty Qt window; text floor: a Qt window with one line of text; "
                   "bare: FreeType alone on the same files, as in the scan's table"};
    table.header = {"folder", "entries", "quibron",        "floor",     "text floor",
                    "bare",   "q/bare",  "(q-floor)/bare", "cold cache"};
    // The sizes are the outer loop here, unlike in scanTable, so that the kinds of folder stand
    // next to each other for the same number of entries.
    for (const int entries : startupSizes) {
        for (const GeneratedFontFolder::Kind kind : scanKinds) {
            const std::string name = startupName(kind, entries);
            table.rows.push_back({GeneratedFontFolder::kindName(kind), std::to_string(entries),
                                  timeText(medianCounter(name, "quibron_s")),
                                  timeText(medianCounter(name, "floor_s")),
                                  timeText(medianCounter(name, "textfloor_s")),
                                  timeText(medianCounter(name, "bare_s")),
                                  ratioText(medianCounter(name, "quibron_per_bare")),
                                  ratioText(medianCounter(name, "abovefloor_per_bare")),
                                  timeText(medianCounter(name, "coldcache_s"))});
        }
    }
    table.after = {"In this process, on the offscreen platform: main window with " +
                   std::to_string(startupEntries) +
                   " installed fonts until the first sample is painted: " +
                   timeText(medianSeconds(startupName()))};
    return table;
}

ResultsTable::Table ResultsTable::residentTable() const
{
    Table table;
    table.title = "Resident memory per installed TrueType entry beyond one, at the first painted "
                  "sample, medians";
    table.notes = {"viewer: fonts in $XDG_DATA_HOME/fonts; Windows folder: the same fonts under "
                   "SystemRoot, unseen by fontconfig;",
                   "text floor: a Qt window with one line of text and the fonts in "
                   "$XDG_DATA_HOME/fonts"};
    table.header = {"entries", "viewer", "Windows folder", "text floor", "target (viewer)"};
    // A missing counter gives a dash without the unit.
    const auto bytesText = [](std::optional<double> bytes) {
        return bytes ? format("%.0f bytes", *bytes) : "-";
    };
    for (const int entries : residentSizes) {
        const std::string name = residentName(entries);
        const std::optional<double> bytes = medianCounter(name, bytesPerEntryCounter);
        // Only the viewer's own figure is held to the target. The pattern makes the limit read "<=
        // 1024" instead of "<= 1024.00".
        table.rows.push_back({std::to_string(entries), bytesText(bytes),
                              bytesText(medianCounter(name, "windowsfolder_bytes_per_entry")),
                              bytesText(medianCounter(name, "textfloor_bytes_per_entry")),
                              verdict(bytes, bytesPerEntryTarget, "%.0f")});
    }
    // Uses the same counter name as the viewer's column, but from another benchmark, so the two
    // values do not mix.
    table.after = {
        "Heap held by a refilled list, " + std::to_string(memoryEntries) +
        " entries beyond none: " + bytesText(medianCounter(memoryName(), bytesPerEntryCounter))};
    return table;
}

ResultsTable::Table ResultsTable::keystrokeTable() const
{
    Table table;
    table.title = "Keystroke in the sample text under X, to the repainted sample on the screen; " +
                  mediansOver(namesOf(paintFonts, keystrokeLengths, keystrokeName)) +
                  " of the mean over the keys";
    table.header = {"font", "chars", "latency", "extra paints", "/truetype", "target (/truetype)"};
    for (const PaintFont font : paintFonts) {
        for (const int length : keystrokeLengths) {
            const std::string name = keystrokeName(font, length);
            const std::optional<double> extra = medianCounter(name, "extra_paints");
            const std::optional<double> latency = medianSeconds(name);
            // The baseline is the TrueType font at the same length. It comes from a separate
            // benchmark, so the ratio is one of two medians, and a failed baseline turns the
            // ratios of all fonts at that length into dashes.
            const std::optional<double> dejaVu =
                medianSeconds(keystrokeName(PaintFont::TrueType, length));
            const std::optional<double> ratio = quotient(latency, dejaVu);
            const bool large = font == PaintFont::LargeCjk || font == PaintFont::Padded;
            // The target applies to the two large fonts at the first length only, so the order of
            // keystrokeLengths matters: another length put first would take over the target. The
            // TrueType rows are compared with themselves and show 1.00.
            table.rows.push_back({paintFontName(font), std::to_string(length), timeText(latency),
                                  extra ? format("%.0f", *extra) : "-", ratioText(ratio),
                                  large && length == keystrokeLengths[0]
                                      ? verdict(ratio, largeFontKeystrokeTarget)
                                      : ""});
        }
    }
    return table;
}

void ResultsTable::printTraceCost(std::ostream &out, Style style) const
{
    const std::string traceName = traceFilterName();
    const std::optional<double> filtered = medianCounter(traceName, "filterlog_s");
    const std::optional<double> normal = medianCounter(traceName, "normal_s");
    // Both counters are totals, brought to one trace line by the division: 0.006 s / 3000 prints
    // as "2.0 us". The division happens inside the optional, so a missing total still ends as a
    // dash.
    out << "\nThe trace settings of the X benchmarks (filterlog on \"font data\"): "
        << timeText(filtered ? std::optional<double>(*filtered / 3000) : std::nullopt)
        << " per trace line of a fill, against "
        << timeText(normal ? std::optional<double>(*normal / 3000) : std::nullopt)
        << " in the normal status" << (style == Style::Markdown ? "  \n" : "\n");
}

// Goes through all collected figures rather than the tables' rows, so a ratio that no table shows
// is tested too. Failed benchmarks are left out, and an empty result therefore does not mean that
// every benchmark ran.
std::vector<std::string> ResultsTable::boundsBroken() const
{
    std::vector<std::string> broken;
    for (const auto &[name, entry] : figures) {
        if (!entry.error.empty())
            continue;
        for (const auto &[counter, values] : entry.counters) {
            // SideBySide names each ratio "<program's step>_per_<bound>".
            const size_t per = counter.find("_per_");
            if (per == std::string::npos || values.empty())
                continue;
            // The median is tested, so a single noisy repetition among several does not break a
            // bound. The comparison precedes the rounding: 0.978 is reported as "0.98, under
            // 0.98".
            const double ratio = median(values);
            // The 5 is the length of "_per_". For "fill_per_bare" the infix starts at 4, which
            // gives "fill" before it and "bare" from position 9.
            if (ratio < lowestRatioToBound)
                broken.push_back(name + ": " + counter.substr(0, per) + " / " +
                                 counter.substr(per + 5) + " = " + format("%.2f", ratio) +
                                 ", under " + format("%.2f", lowestRatioToBound) +
                                 ": the bound \"" + counter.substr(per + 5) +
                                 "\" took longer than the work it bounds");
        }
    }
    return broken;
}
