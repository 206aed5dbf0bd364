#include "bench/benchmarks.h"
#include "bench/resultstable.h"
#include "core/application/applicationidentity.h"
#include "trace/trace.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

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

// The first line of a /proc file that begins with the key, after its colon; or the whole first
// line where no key is given.
std::string procLine(const char *path, const QByteArray &key = QByteArray())
{
    // A /proc file tells no size, so it is read to its end rather than up to a size.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return "unknown";
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (key.isEmpty())
            return line.trimmed().toStdString();
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().toStdString();
    }
    return "unknown";
}

std::string loadAverage()
{
    const QList<QByteArray> fields =
        QByteArray::fromStdString(procLine("/proc/loadavg")).split(' ');
    return fields.size() >= 3 ? (fields[0] + " " + fields[1] + " " + fields[2]).toStdString()
                              : "unknown";
}

// What a table of docs/performance.md says about its run: when, which code, on what, how busy
// the machine was (the load average over 1, 5 and 15 minutes), with which arguments and how long.
void printRunHeading(std::ostream &out, const QDateTime &started, const std::string &loadBefore,
                     qint64 milliseconds, const std::string &arguments)
{
    const QByteArray commit = qgetenv("QUIBRON_BENCH_COMMIT");
    out << "Measured "
        << started.toUTC().toString(QStringLiteral("yyyy-MM-dd, HH:mm")).toStdString()
        << " UTC, commit " << (commit.isEmpty() ? "unknown" : commit.toStdString()) << "; "
        << std::thread::hardware_concurrency() << " cores, "
        << procLine("/proc/cpuinfo", "model name") << "; load average " << loadBefore
        << " before the run and " << loadAverage() << " after it; arguments `" << arguments
        << "`; the run took " << milliseconds / 60000 << " min " << milliseconds / 1000 % 60
        << " s.\n";
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer running;
    running.start();
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const std::string loadBefore = loadAverage();
    // --markdown prints the tables as docs/performance.md holds them; the other arguments are
    // Google Benchmark's.
    ResultsTable::Style style = ResultsTable::Style::Text;
    std::vector<char *> arguments;
    std::string argumentText;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--markdown") == 0) {
            style = ResultsTable::Style::Markdown;
            continue;
        }
        if (i > 0)
            argumentText += (argumentText.empty() ? "" : " ") + std::string(argv[i]);
        arguments.push_back(argv[i]);
    }
    argc = int(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();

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
    if (style == ResultsTable::Style::Markdown)
        printRunHeading(std::cout, started, loadBefore, running.elapsed(), argumentText);
    table.print(std::cout, style);

    benchmark::Shutdown();
    GeneratedFontFolder::releaseShared();
    // A bound that the program's step beats is no bound: the run fails, naming it.
    const std::vector<std::string> broken = table.boundsBroken();
    for (const std::string &line : broken) {
        std::cout << "\nBOUND BROKEN: " << line << '\n';
        std::cerr << "BOUND BROKEN: " << line << '\n';
    }
    return broken.empty() ? 0 : 3;
}
