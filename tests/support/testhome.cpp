/*
 * Checks each of the three home variables for a folder holding the marker file and stops at the
 * first that fails.
 */
#include "tests/support/testhome.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

bool runsInTestHome()
{
    const QString marker = QStringLiteral(QUIBRON_TEST_HOME_MARKER);
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString folder = qEnvironmentVariable(name);
        // An unset variable is ruled out first, as QDir takes an empty path for the current
        // folder.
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
