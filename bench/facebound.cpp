#include "bench/facebound.h"

#include <QByteArray>

FaceBound::FaceBound(const GeneratedFontFolder &folder)
    : list(QStringLiteral("%1/facebound-XXXXXX.txt").arg(folder.root()))
{
    QByteArray names;
    for (const QByteArray &file : folder.files())
        names += file + '\n';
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
    process.closeWriteChannel();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(1000);
}

std::optional<FaceBound::Seconds> FaceBound::run(int *unreadable)
{
    if (!isValid() || process.write("run\n") != 4)
        return std::nullopt;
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
    const Seconds seconds{answer.value(0).toDouble(&mappedRead),
                          answer.value(1).toDouble(&readRead)};
    const int failed = answer.value(2).toInt(&countRead);
    if (answer.size() != 3 || !mappedRead || !readRead || !countRead) {
        errorText = QStringLiteral(QUIBRON_FACE_BOUND " answered something else");
        return std::nullopt;
    }
    *unreadable += failed;
    return seconds;
}
