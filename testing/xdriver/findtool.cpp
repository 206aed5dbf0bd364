/*
 * Searches PATH for the executable and writes *error only when that fails; a success leaves it as
 * it was.
 */
#include "testing/xdriver/findtool.h"

#include <QStandardPaths>

QString findTool(const QString &program, const QString &package, QString *error)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        *error = QStringLiteral("%1 is not installed (Debian package %2)").arg(program, package);
    return path;
}
