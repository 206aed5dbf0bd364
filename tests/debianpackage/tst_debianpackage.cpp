#include "core/application/product.h"
#include "core/application/version.h"
#include "testing/xdriver/findtool.h"
#include "testing/xdriver/viewerdriver.h"
#include "testing/xdriver/virtualdisplay.h"
#include "testing/xdriver/windowmanager.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// The Debian package as a user meets it: installed with apt, started from its menu entry, purged.
// The package comes from `scripts/quickstart package` (build-package/); installing needs root and
// apt, and where either is missing, or no package is built, the cases that install skip and say
// why. A quibron package that is already installed is left alone.

namespace {

const QString packageName = QStringLiteral("quibron");
const QString installedProgram = QStringLiteral("/usr/bin/quibron");

struct Run
{
    int exitCode = -1;
    QString output;
};

// Runs the program to its end with the test's environment; output holds standard output and
// error together.
Run run(const QString &program, const QStringList &arguments, int timeoutMs = 300000,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(timeoutMs)) {
        result.output = program + QStringLiteral(" did not start: ") + process.errorString();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.output =
            program + QStringLiteral(" was still running after %1 s").arg(timeoutMs / 1000);
        return result;
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QString describe(const QString &program, const QStringList &arguments, const Run &result)
{
    return QStringLiteral("%1 %2 ended with %3:\n%4")
        .arg(program, arguments.join(QLatin1Char(' ')))
        .arg(result.exitCode)
        .arg(result.output);
}

// apt and dpkg without questions, and waiting for another apt that holds the lock.
QProcessEnvironment aptEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return environment;
}

bool isPackageInstalled()
{
    const Run query =
        run(QStringLiteral("dpkg-query"),
            {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Abbrev}"), packageName});
    return query.exitCode == 0 && query.output.startsWith(QLatin1String("ii"));
}

// The package of this version built into build-package/; empty when there is none.
QString builtPackage()
{
    const QDir folder(QStringLiteral(QUIBRON_PACKAGE_DIR));
    const QStringList found = folder.entryList(
        {QStringLiteral("%1_%2-*_*.deb").arg(packageName, productVersion)}, QDir::Files);
    return found.size() == 1 ? folder.filePath(found.first()) : QString();
}

// Why the package cannot be installed here; empty when it can.
QString whyNotInstallable()
{
    if (run(QStringLiteral("id"), {QStringLiteral("-u")}).output.trimmed() != QLatin1String("0"))
        return QStringLiteral("installing a package needs root");
    for (const QString &tool : {QStringLiteral("apt-get"), QStringLiteral("dpkg-query")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QStringLiteral("no %1: this is not a Debian system").arg(tool);
    }
    if (builtPackage().isEmpty())
        return QStringLiteral("no %1 %2 package in %3; build it with scripts/quickstart package")
            .arg(packageName, productVersion, QStringLiteral(QUIBRON_PACKAGE_DIR));
    if (isPackageInstalled())
        return QStringLiteral("quibron is already installed on this machine, and the test "
                              "removes only a package that it installed itself");
    return {};
}

// The files (not the folders) under root, as absolute paths of the installed system.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size());
    files.sort();
    return files;
}

// Empty when the program is stripped and has no RUNPATH or RPATH; otherwise what it carries.
QString strippedWithoutRunpath(const QString &program)
{
    QString error;
    const QString readelf = findTool(QStringLiteral("readelf"), QStringLiteral("binutils"), &error);
    if (readelf.isEmpty())
        return error;
    QStringList found;
    const Run dynamic =
        run(readelf, {QStringLiteral("--dynamic"), QStringLiteral("--wide"), program});
    if (dynamic.exitCode != 0)
        return describe(readelf, {program}, dynamic);
    for (const QString &line : dynamic.output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("(RUNPATH)")) || line.contains(QLatin1String("(RPATH)")))
            found << line.trimmed();
    }
    const Run sections =
        run(readelf, {QStringLiteral("--sections"), QStringLiteral("--wide"), program});
    for (const QString &line : sections.output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String(" .debug_")) || line.contains(QLatin1String(" .symtab ")))
            found << line.trimmed();
    }
    return found.join(QLatin1Char('\n'));
}

} // namespace

class DebianPackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installTreeIsStrippedWithoutRunpath();
    void packageInstalls();
    void packageHoldsTheInstallTree();
    void menuEntryStartsTheViewer();
    void purgeLeavesNothing();
    void cleanupTestCase();

private:
    // The files that `cmake --install` lays out, as the installed system's paths.
    QStringList installTree;
    QString installTreeError;
    // Set while the package that this test installed is on the system.
    bool installed = false;
    QStringList packageFiles;
};

void DebianPackageTest::initTestCase()
{
    QTemporaryDir destination;
    QVERIFY(destination.isValid());
    const QStringList arguments = {QStringLiteral("--install"), QStringLiteral(QUIBRON_BUILD_DIR),
                                   QStringLiteral("--prefix"), QStringLiteral("/usr"),
                                   QStringLiteral("--strip")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), destination.path());
    const Run install = run(QStringLiteral(QUIBRON_CMAKE), arguments, 300000, environment);
    QVERIFY2(install.exitCode == 0,
             qPrintable(describe(QStringLiteral("cmake"), arguments, install)));
    installTree = filesUnder(destination.path());
    QVERIFY(installTree.contains(installedProgram));
    installTreeError = strippedWithoutRunpath(destination.path() + installedProgram);
}

// Nothing is installed into a library folder, so a RUNPATH could only make the loader look in
// the wrong places; the debug information belongs in the -dbgsym package.
void DebianPackageTest::installTreeIsStrippedWithoutRunpath()
{
    QVERIFY2(installTreeError.isEmpty(), qPrintable(installTreeError));
}

void DebianPackageTest::packageInstalls()
{
    const QString why = whyNotInstallable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    // The package's own dependencies only: the recommended Wayland plugin is not what is tested,
    // and it would need the network.
    const QStringList arguments = {QStringLiteral("install"),
                                   QStringLiteral("-y"),
                                   QStringLiteral("--no-install-recommends"),
                                   QStringLiteral("-o"),
                                   QStringLiteral("DPkg::Lock::Timeout=300"),
                                   builtPackage()};
    const Run install = run(QStringLiteral("apt-get"), arguments, 600000, aptEnvironment());
    installed = isPackageInstalled();
    QVERIFY2(install.exitCode == 0 && installed,
             qPrintable(describe(QStringLiteral("apt-get"), arguments, install)));

    const Run listing = run(QStringLiteral("dpkg"), {QStringLiteral("-L"), packageName});
    QCOMPARE(listing.exitCode, 0);
    for (const QString &path : listing.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!QFileInfo(path).isDir())
            packageFiles << path;
    }
    packageFiles.sort();
}

// The package holds what `cmake --install` lays out, compressed where Debian compresses (the
// manual page), and besides that only the files that every Debian package has.
void DebianPackageTest::packageHoldsTheInstallTree()
{
    if (!installed)
        QSKIP("the package was not installed (see packageInstalls)");
    QStringList expected;
    for (const QString &path : std::as_const(installTree))
        expected << (path.startsWith(QLatin1String("/usr/share/man/"))
                         ? path + QStringLiteral(".gz")
                         : path);
    expected << QStringLiteral("/usr/share/doc/quibron/changelog.Debian.gz")
             << QStringLiteral("/usr/share/doc/quibron/copyright")
             << QStringLiteral("/usr/share/lintian/overrides/quibron");
    expected.sort();
    QCOMPARE(packageFiles, expected);

    const QString carried = strippedWithoutRunpath(installedProgram);
    QVERIFY2(carried.isEmpty(), qPrintable(carried));
}

// What a desktop does with the menu entry: runs its Exec line (dex), and then matches the window
// that appears to the entry by StartupWMClass.
void DebianPackageTest::menuEntryStartsTheViewer()
{
    if (!installed)
        QSKIP("the package was not installed (see packageInstalls)");
    const QString entry = QStringLiteral("/usr/share/applications/%1.desktop").arg(productId);
    QSettings desktopEntry(entry, QSettings::IniFormat);
    desktopEntry.beginGroup(QStringLiteral("Desktop Entry"));
    const QString windowClass = desktopEntry.value(QStringLiteral("StartupWMClass")).toString();
    QVERIFY2(!windowClass.isEmpty(), qPrintable(entry));

    QString error;
    const QString dex = findTool(QStringLiteral("dex"), QStringLiteral("dex"), &error);
    QVERIFY2(!dex.isEmpty(), qPrintable(error));
    const QString xdotool = findTool(QStringLiteral("xdotool"), QStringLiteral("xdotool"), &error);
    QVERIFY2(!xdotool.isEmpty(), qPrintable(error));
    const QString import =
        findTool(QStringLiteral("import"), QStringLiteral("imagemagick"), &error);

    // The viewer's home and XDG folders, and the folder it starts in, all temporary.
    QTemporaryDir world;
    QVERIFY(world.isValid());
    for (const char *folder : {"home", "config", "data", "cache", "runtime", "work"})
        QVERIFY(QDir(world.path()).mkdir(QLatin1String(folder)));
    QFile::setPermissions(world.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    VirtualDisplay x;
    QVERIFY2(x.start(world.path(), &error), qPrintable(error));
    WindowManager openbox(x);
    QDir().mkpath(QStringLiteral(QUIBRON_ARTEFACTS));
    QVERIFY2(openbox.start(world.filePath(QStringLiteral("home")),
                           QStringLiteral(QUIBRON_ARTEFACTS "/openbox.log"), &error),
             qPrintable(error));

    QProcessEnvironment environment = x.clientEnvironment(world.filePath(QStringLiteral("home")));
    for (const auto &[name, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"XDG_CACHE_HOME", "cache"},
                                       {"XDG_RUNTIME_DIR", "runtime"}})
        environment.insert(QLatin1String(name), world.filePath(QLatin1String(folder)));
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.setWorkingDirectory(world.filePath(QStringLiteral("work")));
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.setStandardOutputFile(QStringLiteral(QUIBRON_ARTEFACTS "/viewer.log"));
    launcher.start(dex, {entry});
    QVERIFY2(launcher.waitForFinished(waitMs) && launcher.exitCode() == 0,
             "dex could not start the menu entry (see " QUIBRON_ARTEFACTS "/viewer.log)");

    // The window that a dock matches to the entry: the class that the entry names.
    QString window;
    QVERIFY2(waitFor(
                 [&] {
                     QByteArray found;
                     x.run(xdotool,
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--class"), QStringLiteral("^%1$").arg(windowClass)},
                           &found, &error);
                     window = QString::fromLatin1(found).section(QLatin1Char('\n'), 0, 0).trimmed();
                     return !window.isEmpty();
                 },
                 2 * waitMs),
             qPrintable(QStringLiteral("no window of class %1 appeared; openbox manages: %2")
                            .arg(windowClass, openbox.managedWindows())));
    QCOMPARE(QString::fromLatin1(x.property(window, QStringLiteral("WM_CLASS"))),
             QStringLiteral("WM_CLASS(STRING) = \"quibron\", \"%1\"").arg(windowClass));

    // It is the installed program that runs.
    const QByteArray pidLine = x.property(window, QStringLiteral("_NET_WM_PID"));
    const QString pid = QString::fromLatin1(pidLine).section(QLatin1Char('='), 1).trimmed();
    QVERIFY2(!pid.isEmpty(), pidLine.constData());
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(), installedProgram);

    if (!import.isEmpty()) {
        x.run(import,
              {QStringLiteral("-window"), QStringLiteral("root"),
               QStringLiteral(QUIBRON_ARTEFACTS "/started-from-menu.png")},
              nullptr, &error);
    }

    // Quit as a user would, and make sure that no viewer outlives the display.
    x.run(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}, nullptr,
          &error);
    x.run(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+q")}, nullptr, &error);
    const bool ended =
        waitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid)); });
    if (!ended)
        run(QStringLiteral("kill"), {QStringLiteral("-KILL"), pid});
    openbox.stop();
    x.stop();
    QVERIFY2(ended, "the viewer did not end on Ctrl+Q");
}

// A purge takes every file of the package away, and the package's own folders with them.
void DebianPackageTest::purgeLeavesNothing()
{
    if (!installed)
        QSKIP("the package was not installed (see packageInstalls)");
    const QStringList arguments = {QStringLiteral("purge"), QStringLiteral("-y"),
                                   QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=300"),
                                   packageName};
    const Run purge = run(QStringLiteral("apt-get"), arguments, 600000, aptEnvironment());
    installed = isPackageInstalled();
    QVERIFY2(purge.exitCode == 0 && !installed,
             qPrintable(describe(QStringLiteral("apt-get"), arguments, purge)));

    QStringList left;
    for (const QString &path : std::as_const(packageFiles)) {
        if (QFileInfo::exists(path))
            left << path;
    }
    for (const QString &folder : {QStringLiteral("/usr/share/doc/quibron")}) {
        if (QFileInfo::exists(folder))
            left << folder;
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    // No record either: a purged package leaves no configuration state behind.
    const Run status =
        run(QStringLiteral("dpkg-query"),
            {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Abbrev}"), packageName});
    QVERIFY2(status.exitCode != 0 || status.output.trimmed().isEmpty() ||
                 status.output.startsWith(QLatin1String("pn")),
             qPrintable(status.output));
}

// A failure halfway must not leave the test's package on the machine.
void DebianPackageTest::cleanupTestCase()
{
    if (installed) {
        run(QStringLiteral("apt-get"), {QStringLiteral("purge"), QStringLiteral("-y"), packageName},
            600000, aptEnvironment());
    }
}

QUIBRON_TEST_GUILESS_MAIN(DebianPackageTest)
#include "tst_debianpackage.moc"
