#include "bench/benchmarks.h"

#include "core/internal/freetypeface.h"
#include "core/internal/freetypelibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>

const char *paintFontName(PaintFont font)
{
    return font == PaintFont::TrueType ? "truetype" : "type1";
}

std::string scanName(GeneratedFontFolder::Kind kind, int entries)
{
    return std::string("scan/") + GeneratedFontFolder::kindName(kind) + '/' +
           std::to_string(entries);
}

std::string paintName(PaintFont font, int length)
{
    return std::string("paint/") + paintFontName(font) + '/' + std::to_string(length);
}

std::string paintWithoutFontName()
{
    return "paint/nofont/0";
}

std::string startupName()
{
    return "startup/mainwindow/" + std::to_string(startupEntries);
}

std::string startupName(GeneratedFontFolder::Kind kind, int entries)
{
    return std::string("startup/") + GeneratedFontFolder::kindName(kind) + '/' +
           std::to_string(entries);
}

std::string residentName(int entries)
{
    return "memory/resident/" + std::to_string(entries);
}

std::string keystrokeName(PaintFont font, int length)
{
    return std::string("keystroke/") + paintFontName(font) + '/' + std::to_string(length);
}

std::string traceFilterName()
{
    return "trace/filterlog";
}

std::string memoryName()
{
    return "memory/fill/" + std::to_string(memoryEntries);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void processPendingEvents()
{
    // Twice: the first round may post more, such as the paint that follows a layout.
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool processEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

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
