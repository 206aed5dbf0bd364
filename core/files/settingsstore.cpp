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

QString SettingsStore::blockingFile()
{
    const QStringList names = files();
    for (const QString &name : names) {
        // Follows a link: a link to a regular file is fine, a link to a pipe is not.
        const QFileInfo info(name);
        if (info.exists() && !info.isFile())
            return name;
    }
    return QString();
}

QString SettingsStore::refusal(const QString &file)
{
    return file + QStringLiteral(" is not a regular file: the settings are neither read nor "
                                 "written, the defaults apply");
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
