#include "core/files/fontinstaller.h"

#include "core/files/fontfilecopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

std::optional<QString> FontInstaller::install(const QString &source, const QString &fileName,
                                              const QString &folder, bool makeFolder)
{
    const QString destination = QDir::toNativeSeparators(folder + QLatin1Char('/') + fileName);
    if (makeFolder)
        QDir().mkpath(folder);

    FontFileCopy copy(source, destination);
    if (copy.run())
        return std::nullopt;
    // The main window's texts, where translators have always found them. Both placeholders are
    // filled at once, so that a "%1" inside a file name stays as it is.
    return QCoreApplication::translate("MainWindow", "Could n't install %1 font. %2")
        .arg(fileName, copy.errorString());
}

std::optional<QString> FontInstaller::remove(const QString &path, const QString &fileName)
{
    QFile file(path);
    if (file.remove())
        return std::nullopt;
    return QCoreApplication::translate("MainWindow", "Could n't remove %1 font. %2")
        .arg(fileName, file.errorString());
}
