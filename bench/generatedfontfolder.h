#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// A temporary folder full of font files: the installed DejaVu TrueType and URW Type 1 files
// linked again and again under distinct names, with every accepted suffix in turn.
class GeneratedFontFolder
{
public:
    enum class Kind
    {
        Mixed,
        TrueTypeOnly
    };

    // The folder holds the files directly, or in a subfolder of that name (a Windows folder's
    // "Fonts").
    GeneratedFontFolder(Kind kind, int entries, const QString &subfolder = QString());

    // One folder of each kind and size for the whole run, made on first use.
    static const GeneratedFontFolder &shared(Kind kind, int entries);
    static void releaseShared();
    static const char *kindName(Kind kind);

    bool isValid() const { return errorText.isEmpty(); }
    QString errorString() const { return errorText; }
    // The temporary folder itself; the font files lie in path().
    QString root() const { return dir.path(); }
    QString path() const { return folder; }
    // The files as FreeType is handed them, in the order in which the folder lists them.
    const std::vector<QByteArray> &files() const { return filePaths; }

private:
    QTemporaryDir dir;
    QString folder;
    QString errorText;
    std::vector<QByteArray> filePaths;
};
