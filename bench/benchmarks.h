#pragma once

#include "bench/generatedfontfolder.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>
#include <vector>

// The sizes measured, shared by the benchmarks and by the table that sets their figures side by
// side.
inline constexpr int scanSizes[] = {60, 2000, 10000, 50000};
inline constexpr GeneratedFontFolder::Kind scanKinds[] = {GeneratedFontFolder::Kind::Mixed,
                                                          GeneratedFontFolder::Kind::TrueTypeOnly};
// The mixed folder stops at 10,000 entries: FreeType takes 0.36 ms to open a Type 1 file, so a
// round of 50,000 would take a minute.
bool isScanned(GeneratedFontFolder::Kind kind, int entries);
inline constexpr int paintLengths[] = {10, 43, 200, 1000};
inline constexpr int startupEntries = 2000;
inline constexpr int memoryEntries = 10000;
// Under a private X server, with the real viewer.
inline constexpr int startupSizes[] = {2000, 10000};
inline constexpr int residentSizes[] = {10000, 50000};
inline constexpr int keystrokeLengths[] = {10, 200, 1000};

// The fonts drawn: DejaVu Sans (0.76 MB), Nimbus Sans (Type 1, 0.1 MB), and two large TrueType
// files, the CJK font HanaMinA (22.7 MB) and DejaVu Sans padded to 50 MB with a table that no
// program reads, so that a cost growing with the size of the file shows.
enum class PaintFont
{
    TrueType,
    TypeOne,
    LargeCjk,
    Padded
};
inline constexpr PaintFont paintFonts[] = {PaintFont::TrueType, PaintFont::TypeOne,
                                           PaintFont::LargeCjk, PaintFont::Padded};
inline constexpr qint64 paddedFontSize = 50000000;
const char *paintFontName(PaintFont font);
// The font's file; for the padded font, made on first use in a folder of the run's own, and
// old enough for the paint to keep its copy (FontCopyCache's settling time) when it is handed
// out. Empty, with the reason in *error, when it is missing or cannot be made.
QString paintFontFile(PaintFont font, QString *error = nullptr);
// Waits until the file's last change lies FontCopyCache's settling time in the past: a font file
// that the bench has just written would be copied again at every paint until then.
void waitUntilSettled(const QString &path);

// "scan/mixed/10000": FontListWidget::fill ("fill") beside FreeType alone ("bare").
std::string scanName(GeneratedFontFolder::Kind kind, int entries);
// "paint/truetype/43": a paint of the sample view ("paint") beside GD alone ("gd") and beside
// FreeType alone ("freetype").
std::string paintName(PaintFont font, int length);
// The scripts and lengths of the paints with the program's GD beside the system's.
enum class ShapedScript
{
    Latin,
    Arabic
};
inline constexpr ShapedScript shapedScripts[] = {ShapedScript::Latin, ShapedScript::Arabic};
inline constexpr int shapedLengths[] = {10, 200, 1000};
const char *shapedScriptName(ShapedScript script);
// "paint/shaped/arabic/200": a paint of the sample view in DejaVu Sans ("paint") beside the
// program's GD alone ("gd") and the system's GD alone ("systemgd").
std::string shapedPaintName(ShapedScript script, int length);
// A paint of the sample view before any font is chosen.
std::string paintWithoutFontName();
// The main window built in this process, on the offscreen platform.
std::string startupName();
// "startup/mixed/10000": the viewer from its launch to its first painted sample under X
// ("quibron"), beside a program that shows an empty window ("floor") and FreeType alone on the
// same files ("bare").
std::string startupName(GeneratedFontFolder::Kind kind, int entries);
// "memory/resident/50000": the viewer's resident memory per listed entry at start-up.
std::string residentName(int entries);
// "keystroke/type1/200": a key press in the viewer's sample text to its repainted sample.
std::string keystrokeName(PaintFont font, int length);
// What the trace settings that the X benchmarks use cost the fill's trace lines.
std::string traceFilterName();
std::string memoryName();
// The counter of the memory benchmark: heap bytes held per listed entry.
inline constexpr const char *bytesPerEntryCounter = "bytes_per_entry";

double median(std::vector<double> values);

// Runs the events and deferred deletions that are waiting, such as a view's delayed layout.
void processPendingEvents();
// Runs events until done() holds; false when it still did not after timeoutMs.
bool processEventsUntil(const std::function<bool()> &done, int timeoutMs = 30000);

void registerScanBenchmarks();
void registerPaintBenchmarks();
void registerStartupBenchmarks();
// Registers nothing where the bench cannot run an X server.
void registerDisplayBenchmarks();
