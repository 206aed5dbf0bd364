/*
 * Lists the font files that tests use and turns the absent ones among given paths into one message
 * naming the package of each, or a null string when none is absent.
 */
#include "tests/support/fixtures.h"

#include <QFileInfo>

QStringList testFontFiles()
{
    return {QStringLiteral(QUIBRON_TEST_FONT_TTF), QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD),
            QStringLiteral(QUIBRON_TEST_FONT_PFB)};
}

QString missingFontFiles(const QStringList &paths)
{
    QStringList missing;
    for (const QString &path : paths) {
        // A link to a file counts as present; a folder or a dangling link counts as missing.
        if (QFileInfo(path).isFile())
            continue;
        const QString folder = QFileInfo(path).path();
        // The folder must match exactly, so a font in a subfolder of these gets "unknown".
        const QString package =
            folder == QLatin1String(QUIBRON_TEST_TRUETYPE_DIR) ? QStringLiteral("fonts-dejavu-core")
            : folder == QLatin1String(QUIBRON_TEST_TYPE1_DIR)  ? QStringLiteral("fonts-urw-base35")
            : folder == QLatin1String(QUIBRON_TEST_NOTO_DIR)   ? QStringLiteral("fonts-noto-core")
                                                               : QStringLiteral("unknown");
        missing << QStringLiteral("%1 (Debian package %2)").arg(path, package);
    }
    return missing.isEmpty()
               ? QString()
               : QStringLiteral("Test font missing: ") + missing.join(QLatin1String(", "));
}
