#pragma once

#include <QString>

#include <optional>

// The file work behind installing and removing a font: the copy of a font file into the font
// folder and the removal of an installed font's file. Each returns nothing when it succeeded and
// the message for the user when it did not.
class FontInstaller
{
public:
    // Copies the file at source into folder under fileName, never replacing a file there. With
    // makeFolder, a folder that does not exist yet is made first.
    static std::optional<QString> install(const QString &source, const QString &fileName,
                                          const QString &folder, bool makeFolder);
    // Deletes the file at path; fileName is the name that the message gives it.
    static std::optional<QString> remove(const QString &path, const QString &fileName);
};
