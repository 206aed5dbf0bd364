#pragma once

#include "generatedfontfolder.h"

#include <string>
#include <vector>

// The sizes measured, shared by the benchmarks and by the table that sets their figures side by
// side.
inline constexpr int scanSizes[] = {60, 2000, 10000};
inline constexpr GeneratedFontFolder::Kind scanKinds[] = {GeneratedFontFolder::Kind::Mixed,
                                                          GeneratedFontFolder::Kind::TrueTypeOnly};
inline constexpr int paintLengths[] = {10, 43, 200, 1000};
inline constexpr int startupEntries = 2000;
inline constexpr int memoryEntries = 10000;

enum class PaintFont
{
    TrueType,
    TypeOne
};
inline constexpr PaintFont paintFonts[] = {PaintFont::TrueType, PaintFont::TypeOne};
const char *paintFontName(PaintFont font);

// "scan/mixed/10000": FontListWidget::fill ("fill") beside FreeType alone ("bare").
std::string scanName(GeneratedFontFolder::Kind kind, int entries);
// "paint/truetype/43": a paint of the sample view ("paint") beside GD alone ("gd") and beside
// FreeType alone ("freetype").
std::string paintName(PaintFont font, int length);
// A paint of the sample view before any font is chosen.
std::string paintWithoutFontName();
std::string startupName();
std::string memoryName();
// The counter of the memory benchmark: heap bytes held per listed entry.
inline constexpr const char *bytesPerEntryCounter = "bytes_per_entry";

double median(std::vector<double> values);

// Runs the events and deferred deletions that are waiting, such as a view's delayed layout.
void processPendingEvents();

void registerScanBenchmarks();
void registerPaintBenchmarks();
void registerStartupBenchmarks();
