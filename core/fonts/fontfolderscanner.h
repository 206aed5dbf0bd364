#pragma once

#include "core/fonts/fontentry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class FreeTypeLibrary;

// Finds the font files directly in a folder and reads each one's family and style with
// FreeType. One FreeType library serves every scan of one scanner.
class FontFolderScanner
{
public:
    FontFolderScanner();
    ~FontFolderScanner();
    FontFolderScanner(const FontFolderScanner &) = delete;
    FontFolderScanner &operator=(const FontFolderScanner &) = delete;

    // FreeType's error when its library could not be initialised, 0 when it was; a scanner
    // without a library finds nothing.
    int initError() const;

    // The font files of the folder in its listing order: folders first, then by name,
    // compared case-sensitively. The folder string is used as it stands.
    QList<FontEntry> scan(const QString &folder) const;

    // Font files are recognised by their suffix alone, compared exactly.
    static QStringList acceptedSuffixes();
    // The folder, then exactly one separator, then the name, in native separators.
    static QString joinPath(const QString &folder, const QString &fileName);

private:
    // Fills in the family and style of the entry's file, or why it cannot be read.
    void readFaceNames(FontEntry &entry) const;

    std::unique_ptr<FreeTypeLibrary> library;
    // The memory that every file's stream reads its blocks into, one file after the other.
    mutable QByteArray streamBlocks;
};
