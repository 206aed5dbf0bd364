#pragma once

#include <QString>
#include <QStringList>

// The font files that most tests copy from the system.
QStringList testFontFiles();

// Empty when every one of these files is there; otherwise names each missing one and the Debian
// package that installs it, so that a machine without the fonts says what to install.
QString missingFontFiles(const QStringList &paths = testFontFiles());

// Fails the test function, naming what to install, unless every one of the font files is there.
#define QUIBRON_REQUIRE_FONT_FILES(...)                                                            \
    do {                                                                                           \
        const QString missingFonts = missingFontFiles(__VA_ARGS__);                                \
        QVERIFY2(missingFonts.isEmpty(), qPrintable(missingFonts));                                \
    } while (false)
