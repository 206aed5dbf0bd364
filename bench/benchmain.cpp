#include "bench/benchmarks.h"
#include "bench/resultstable.h"
#include "core/application/applicationidentity.h"
#include "trace/trace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iostream>

namespace {

// Settings, data and the installed-fonts folder of a home that only this run sees, so that the
// benchmarks never write to the user's own. The trace settings are read before main, so
// scripts/quickstart gives the process a private home from its start as well.
bool usePrivateHome(const QString &home)
{
    const QDir dir(home);
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    if (!dir.mkpath(QStringLiteral("config")) || !dir.mkpath(QStringLiteral("data")) ||
        !dir.mkpath(QStringLiteral("runtime")) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir home;
    if (!home.isValid() || !usePrivateHome(home.path())) {
        std::cerr << "quibronbench: cannot make a private home folder\n";
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("SystemRoot");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    Q_INIT_RESOURCE(images);
    QApplication app(argc, argv);
    setApplicationIdentity();
    const QString traceStatus = traceState().settings().tracestatus;
    if (traceStatus.toLower() != QLatin1String("normal"))
        std::cerr << "quibronbench: the trace status is \"" << traceStatus.toStdString()
                  << "\", not \"normal\": the figures include its trace output\n";

    registerScanBenchmarks();
    registerPaintBenchmarks();
    registerStartupBenchmarks();

    ResultsTable table(std::cerr);
    benchmark::RunSpecifiedBenchmarks(&table);
    table.print(std::cout);

    benchmark::Shutdown();
    GeneratedFontFolder::releaseShared();
    return 0;
}
