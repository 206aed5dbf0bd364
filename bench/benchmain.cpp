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

// fontconfig writes the cache of a font folder into the first of its cache folders that it may
// write to, and the system's configuration names /var/cache/fontconfig first: run as root, every
// font folder that the bench makes would leave a cache there. This configuration, handed to the
// bench and to every program it starts (FONTCONFIG_FILE), names the process's own
// $XDG_CACHE_HOME/fontconfig before it and reads the system's configuration after it, so the
// fonts found are the same and every cache written goes to the private folder.
bool usePrivateFontconfig(const QString &path)
{
    const QString system =
        qEnvironmentVariable("FONTCONFIG_FILE", QStringLiteral("/etc/fonts/fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = "<?xml version=\"1.0\"?>\n"
                            "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                            "<fontconfig>\n"
                            "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
                            "  <include ignore_missing=\"yes\">" +
                            system.toHtmlEscaped().toUtf8() +
                            "</include>\n"
                            "</fontconfig>\n";
    if (file.write(text) != text.size() || !file.flush())
        return false;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return true;
}

// Settings, data and the installed-fonts folder of a home that only this run sees, so that the
// benchmarks never write to the user's own. The trace settings are read before main, so
// scripts/quickstart gives the process a private home from its start as well.
bool usePrivateHome(const QString &home)
{
    const QDir dir(home);
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    if (!dir.mkpath(QStringLiteral("config")) || !dir.mkpath(QStringLiteral("data")) ||
        !dir.mkpath(QStringLiteral("cache")) || !dir.mkpath(QStringLiteral("runtime")) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !usePrivateFontconfig(dir.filePath(QStringLiteral("config/fonts.conf"))))
        return false;
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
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
    if (traceState().tracestatus.toLower() != QLatin1String("normal"))
        std::cerr << "quibronbench: the trace status is \""
                  << traceState().tracestatus.toStdString()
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
