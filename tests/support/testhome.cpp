/*
 * Guards the test programs against running in a real home, and turns a run with skips into an exit
 * code of its own. The main macros call runsInTestHome() before they build the application, then
 * runTests(), which lets QtTest write a second, plain text log and searches it for skips.
 */
#include "tests/support/testhome.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <vector>

bool runsInTestHome()
{
    const QString marker = QStringLiteral(QUIBRON_TEST_HOME_MARKER);
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString folder = qEnvironmentVariable(name);
        // An empty value is refused before the lookup, since QDir takes an empty path for the
        // current folder.
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(marker)).isFile())
            continue;
        const QString line =
            QStringLiteral("Refusing to run: %1=%2 is not a folder made for the tests (it has no "
                           "%3); run the tests with ctest.\n")
                .arg(QString::fromLatin1(name),
                     folder.isEmpty() ? QStringLiteral("(unset)") : folder, marker);
        std::fputs(line.toLocal8Bit().constData(), stderr);
        return false;
    }
    return true;
}

int runTests(QObject *testObject, int argc, char *argv[])
{
    // A run that chooses its own output is left as it is: the skips are read from a second
    // copy of the plain text output, which QtTest writes beside its usual one.
    bool ownOutput = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        ownOutput = ownOutput || argument == "-o" || argument == "-txt" || argument == "-xml" ||
                    argument == "-lightxml" || argument == "-junitxml" || argument == "-tap" ||
                    argument == "-teamcity" || argument == "-csv";
    }
    QTemporaryFile log(QDir::tempPath() + QStringLiteral("/testlog-XXXXXX.txt"));
    if (ownOutput || !log.open())
        return QTest::qExec(testObject, argc, argv);
    // Opening the file was needed only to create it under a unique name; QtTest writes to it by
    // that name.
    log.close();

    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // Naming an output replaces QtTest's default one, so standard output ("-") has to be named
    // too.
    arguments << "-o"
              << "-,txt"
              << "-o" << QFile::encodeName(log.fileName()) + ",txt";
    // These point into the byte arrays, which must stay alive and unchanged until the run ends.
    std::vector<char *> pointers;
    for (QByteArray &argument : arguments)
        pointers.push_back(argument.data());
    const int result = QTest::qExec(testObject, int(pointers.size()), pointers.data());
    // QtTest's result is nonzero when a case fails and is returned first, so a skip cannot hide a
    // failure.
    if (result != 0 || !log.open())
        return result;
    while (!log.atEnd()) {
        if (log.readLine().startsWith("SKIP   :"))
            return QUIBRON_TEST_SKIP_CODE;
    }
    return 0;
}
