/*
 * Times three ways of opening every font of a folder with FreeType, two in a helper process and
 * one here. The constructor writes the file names to a temporary list and starts the helper on it;
 * each run() then sends one "run" line, waits for one line of figures and adds its own stream
 * loop. A failure recorded in errorText makes later runs return nothing.
 */
#include "bench/facebound.h"
#include "core/files/regularfile.h"
#include "core/fonts/fontfilelimits.h"
#include "core/internal/freetypeface.h"
#include "core/internal/freetypelibrary.h"
#include "core/internal/freetypestream.h"

#include <QByteArray>
#include <QFile>

#include <chrono>

namespace {

// FreeType alone as the fill reads: one checked open of each file and FreeType reading it
// through a stream of positioned reads (into one block memory for all the files, as the scan's),
// never a mapping (a file cut short underneath a mapping ends the process with SIGBUS).
double openFacesThroughStreams(const GeneratedFontFolder &folder, int *unreadable)
{
    const auto start = std::chrono::steady_clock::now();
    // Made after the clock starts, so its creation is timed; it is destroyed after the faces and
    // outside the measured time.
    const FreeTypeLibrary library;
    QByteArray blocks;
    for (const QByteArray &file : folder.files()) {
        RegularFile input(QFile::decodeName(file), RegularFile::Mode::Read);
        FreeTypeStream stream(input, FontFileLimits::maxFaceRead, &blocks);
        const FreeTypeFace face(library.get(), stream.openArgs());
        if (!input || !face)
            ++*unreadable;
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    return taken.count();
}

} // namespace

FaceBound::FaceBound(const GeneratedFontFolder &folder)
    : list(QStringLiteral("%1/facebound-XXXXXX.txt").arg(folder.root())), folder(folder)
{
    QByteArray names;
    for (const QByteArray &file : folder.files())
        names += file + '\n';
    // The flush matters because the helper opens the list by name and would miss names still in
    // this process's buffer.
    if (!list.open() || list.write(names) != names.size() || !list.flush()) {
        errorText = QStringLiteral("cannot write the list of files for " QUIBRON_FACE_BOUND);
        return;
    }
    process.start(QStringLiteral(QUIBRON_FACE_BOUND), {list.fileName()});
    if (!process.waitForStarted(10000))
        errorText = QStringLiteral(QUIBRON_FACE_BOUND " did not start: ") + process.errorString();
}

FaceBound::~FaceBound()
{
    // End of input ends the helper's command loop, so it normally exits by itself; kill() is for
    // one that has not within ten seconds.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(1000);
}

std::optional<FaceBound::Seconds> FaceBound::run(int *unreadable)
{
    if (!isValid())
        return std::nullopt;
    double stream = 0;
    if (!processFirst)
        stream = openFacesThroughStreams(folder, unreadable);
    if (process.write("run\n") != 4)
        return std::nullopt;
    // Output can arrive in pieces, so wait for a whole line, up to ten minutes for each piece.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(600000)) {
            errorText = QStringLiteral(QUIBRON_FACE_BOUND " did not answer: ") +
                        QString::fromLocal8Bit(process.readAllStandardError());
            return std::nullopt;
        }
    }
    const QList<QByteArray> answer = process.readLine().trimmed().split(' ');
    bool mappedRead = false;
    bool readRead = false;
    bool countRead = false;
    Seconds seconds{answer.value(0).toDouble(&mappedRead), answer.value(1).toDouble(&readRead),
                    stream};
    // The helper counts both its loops: a file that fails every way adds 2 here and 1 in the
    // stream loop.
    const int failed = answer.value(2).toInt(&countRead);
    if (answer.size() != 3 || !mappedRead || !readRead || !countRead) {
        errorText = QStringLiteral(QUIBRON_FACE_BOUND " answered something else");
        return std::nullopt;
    }
    *unreadable += failed;
    if (processFirst)
        seconds.stream = openFacesThroughStreams(folder, unreadable);
    processFirst = !processFirst;
    return seconds;
}
