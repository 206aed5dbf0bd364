#pragma once

#include <QStringList>

class InstallFixture;

// Copies test fonts into the fixture by name: the installed ones into its font folder, the
// not-installed ones into its folder "src". Each name stands for one font of the system: a.ttf
// the regular TrueType font, b.ttf the bold one, c.pfb, d.pfb and z.pfb the Type 1 font. False
// when the fixture is not valid, a name is none of these, or a copy fails.
bool copyFixtureFonts(InstallFixture &f, const QStringList &installed,
                      const QStringList &notInstalled = QStringList());
