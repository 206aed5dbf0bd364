/*
 * Fills a valid fixture from a fixed table of names, the installed fonts first, and stops at the
 * first name that fails; copies made before that are not undone here.
 */
#include "tests/support/fixturefonts.h"

#include "tests/support/installfixture.h"
#include "tests/support/testfiles.h"

#include <QMap>

bool copyFixtureFonts(InstallFixture &f, const QStringList &installed,
                      const QStringList &notInstalled)
{
    static const QMap<QString, const char *> sources = {
        {QStringLiteral("a.ttf"), QUIBRON_TEST_FONT_TTF},
        {QStringLiteral("b.ttf"), QUIBRON_TEST_FONT_TTF_BOLD},
        {QStringLiteral("c.pfb"), QUIBRON_TEST_FONT_PFB},
        {QStringLiteral("d.pfb"), QUIBRON_TEST_FONT_PFB},
        {QStringLiteral("z.pfb"), QUIBRON_TEST_FONT_PFB}};
    const auto copy = [](const QString &name, const QString &destination) {
        // The name is checked first because value() gives a null pointer for an unknown one, which
        // would otherwise reach copyFont as the source.
        return sources.contains(name) && copyFont(sources.value(name), destination);
    };
    if (!f.isValid())
        return false;
    for (const QString &name : installed) {
        if (!copy(name, f.font(name)))
            return false;
    }
    for (const QString &name : notInstalled) {
        if (!copy(name, f.sourceFont(name)))
            return false;
    }
    return true;
}
