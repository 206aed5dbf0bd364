#include "core/files/settingsstore.h"

#include "core/files/regularfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>

QStringList SettingsStore::files()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // Where Qt keeps the native format on these systems: the user's configuration folder, then
    // the system's, each with a file for the application and one for the organization.
    QString organization = QCoreApplication::organizationName();
    if (organization.isEmpty())
        organization = QStringLiteral("Unknown Organization");
    const QString application = QCoreApplication::applicationName();
    const QStringList folders{
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QLibraryInfo::path(QLibraryInfo::SettingsPath)};
    QStringList names;
    for (const QString &folder : folders) {
        if (!application.isEmpty())
            names << folder + QLatin1Char('/') + organization + QLatin1Char('/') + application +
                         QStringLiteral(".conf");
        names << folder + QLatin1Char('/') + organization + QStringLiteral(".conf");
    }
    names << names.first() + QStringLiteral(".lock");
    return names;
#else
    // The registry (Windows) and the preferences system (macOS) cannot be made to block.
    return QStringList();
#endif
}

QString SettingsStore::refusal()
{
    const QStringList names = files();
    const QString neither =
        QStringLiteral(": the settings are neither read nor written, the defaults apply");
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QFileInfo info(name);
        if (i == names.size() - 1) {
            // QSettings creates its lock file anew, and waits for good while anything holds the
            // name: a pipe, a folder, or a link of any kind, even one that leads nowhere.
            if (info.isSymLink() || (info.exists() && !info.isFile()))
                return name + QStringLiteral(" is not a regular file") + neither;
            continue;
        }
        // A store is followed through a link: a link to a regular file is fine, a link to a
        // pipe is not.
        if (!info.exists())
            continue;
        if (!info.isFile())
            return name + QStringLiteral(" is not a regular file") + neither;
        if (info.size() > maxSize)
            return name + QStringLiteral(" is larger than %1 bytes").arg(maxSize) + neither;
    }
    return QString();
}

QString SettingsStore::serialisedValueFile()
{
    const QStringList names = files();
    for (const QString &name : names) {
        if (holdsSerialisedValue(name))
            return name;
    }
    return QString();
}

bool SettingsStore::holdsSerialisedValue(const QString &file)
{
    RegularFile store(file, RegularFile::Mode::Read);
    if (!store)
        return false;
    // Qt writes a text that starts with "@" as "@@", so "@@Variant(" is a text.
    const QByteArray text = store.file().readAll();
    for (qsizetype at = text.indexOf("@Variant("); at >= 0;
         at = text.indexOf("@Variant(", at + 1)) {
        if (at == 0 || text.at(at - 1) != '@')
            return true;
    }
    return false;
}

QString SettingsStore::serialisedValueRefusal(const QString &file)
{
    return file + QStringLiteral(" holds a serialised value (@Variant): the settings are not "
                                 "read, the defaults apply");
}
