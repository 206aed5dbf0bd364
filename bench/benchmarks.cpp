/*
 * Supplies what the benchmarks share: the fonts to draw, the names to register under, the median
 * of the rounds and ways to run Qt's event loop. paintFontFile either checks that an installed
 * font exists or has paddedFont build one through a Python script, which then waits in
 * waitUntilSettled. The names are put together from the same kinds, fonts and lengths that the
 * benchmarks take as arguments, so each combination gets its own name. Only the padded font is
 * state that lasts between calls.
 */
#include "bench/benchmarks.h"

#include "core/render/fontcopycache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <thread>

const char *paintFontName(PaintFont font)
{
    switch (font) {
    case PaintFont::TrueType:
        return "truetype";
    case PaintFont::TypeOne:
        return "type1";
    case PaintFont::LargeCjk:
        return "hanamin";
    case PaintFont::Padded:
        return "padded";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return "";
}

namespace {

const QString dejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// The padded font, made once for the run.
QString paddedFont(QString *error)
{
    // Static, so that the folder and the font in it last until the process destroys its statics.
    static QTemporaryDir folder;
    static QString made;
    static QString failure;
    // Either outcome is remembered: a failed attempt is not repeated, and later calls report the
    // same reason.
    if (made.isEmpty() && failure.isEmpty()) {
        const QString path = folder.filePath(QStringLiteral("DejaVuSans-padded.ttf"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QUIBRON_BENCH_SOURCE_DIR "/padfont.py"), dejaVuSans, path,
                      QString::number(paddedFontSize)});
        // The script has two minutes. A normal exit with code 0 is not enough: the file must also
        // have exactly paddedFontSize bytes.
        if (!folder.isValid())
            failure = QStringLiteral("no temporary folder for the padded font");
        else if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
                 python.exitCode() != 0 || QFileInfo(path).size() != paddedFontSize)
            failure = QStringLiteral("bench/padfont.py could not pad the font (Debian package "
                                     "python3-fonttools): ") +
                      QString::fromLocal8Bit(python.readAllStandardError());
        else
            made = path;
        if (!made.isEmpty())
            waitUntilSettled(made);
    }
    // On success *error keeps whatever the caller had in it.
    if (error && made.isEmpty())
        *error = failure;
    return made;
}

} // namespace

QString paintFontFile(PaintFont font, QString *error)
{
    QString path;
    switch (font) {
    case PaintFont::TrueType:
        path = dejaVuSans;
        break;
    case PaintFont::TypeOne:
        path = QStringLiteral("/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb");
        break;
    case PaintFont::LargeCjk:
        path = QStringLiteral("/usr/share/fonts/truetype/hanazono/HanaMinA.ttf");
        break;
    case PaintFont::Padded:
        // Skips the existence check below, as paddedFont reports its own failure.
        return paddedFont(error);
    }
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = path + QStringLiteral(" is missing (Debian packages fonts-dejavu-core, "
                                           "fonts-urw-base35, fonts-hanazono)");
        return QString();
    }
    return path;
}

void waitUntilSettled(const QString &path)
{
    const QFileInfo info(path);
    // The later of the two times counts, since a rename or a change of permissions moves only the
    // metadata time.
    const QDateTime lastChange = std::max(info.lastModified(), info.metadataChangeTime());
    const qint64 settleMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(FontCopyCache::defaultSettleTime)
            .count();
    // A margin for the file system's clock, which may lag behind the one read here.
    const qint64 waitMs = QDateTime::currentDateTime().msecsTo(lastChange.addMSecs(settleMs + 100));
    // Were the settling time 2000 ms, a change 500 ms ago would leave 2000 + 100 - 500 = 1600 ms
    // to sleep. A missing file has invalid times, for which msecsTo gives 0, so there is no wait.
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

bool isScanned(GeneratedFontFolder::Kind kind, int entries)
{
    return kind == GeneratedFontFolder::Kind::TrueTypeOnly || entries <= 10000;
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

const char *shapedScriptName(ShapedScript script)
{
    return script == ShapedScript::Latin ? "latin" : "arabic";
}

std::string shapedPaintName(ShapedScript script, int length)
{
    return std::string("paint/shaped/") + shapedScriptName(script) + '/' + std::to_string(length);
}

std::string paintWithoutFontName()
{
    // The 0 stands where paintName puts the length.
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

// Takes a copy, so sorting leaves the caller's values in the order of their rounds. {3, 1, 2}
// gives 2, and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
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
        // processEvents can leave deferred deletions queued, so they are sent explicitly, for
        // every receiver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool processEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the clock, so one that already holds runs no events, and one
    // met in the last round still counts.
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        // Returns without waiting when nothing is pending, so the loop spins and notices done()
        // without a sleep's delay.
        QCoreApplication::processEvents();
    }
    return true;
}
