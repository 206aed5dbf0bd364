#include "core/files/settingsstore.h"

#include "core/files/regularfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A function, not a constant: the trace asks before main, while constants of this unit may not
// be made yet.
QString neither()
{
    return QStringLiteral(": the settings are neither read nor written, the defaults apply");
}

// The lock file that was found held last, as it was then.
struct HeldLock
{
    QString file;
    QByteArray content;
    QDateTime modified;
};

HeldLock &lastHeldLock()
{
    static HeldLock held;
    return held;
}

HeldLock lockAsItIs(const QString &lockFile)
{
    QFile file(lockFile);
    HeldLock now{lockFile, QByteArray(), QFileInfo(lockFile).lastModified()};
    // A lock file holds three short lines; more is not a lock file of Qt's.
    if (file.open(QIODevice::ReadOnly))
        now.content = file.read(4096);
    return now;
}

} // namespace

QStringList SettingsStore::files()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // The files of the native format on these systems, as Qt's documentation of QSettings lists
    // them and in the order Qt reads them: in the user's configuration folder, then in each of
    // the system's ($XDG_CONFIG_DIRS, or /etc/xdg), a file for the application and one for the
    // organization, every application file before the organization files. QSettings has no call
    // that names them all without reading them (fileName() names the first, and its constructor
    // opens every one), so they are made here from the folders that QStandardPaths gives;
    // tests/hostilesettings holds them against QSettings' own fileName().
    QString organization = QCoreApplication::organizationName();
    // Qt's own name for a store made without one, as the trace's is.
    if (organization.isEmpty())
        organization = QStringLiteral("Unknown Organization");
    const QString application = QCoreApplication::applicationName();
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!folders.isEmpty() && folders.first() == user)
        folders.removeFirst();
    folders.prepend(user);

    QStringList names;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString folder = folders.at(i) + QLatin1Char('/');
        if (!application.isEmpty())
            names << folder + organization + QLatin1Char('/') + application +
                         QStringLiteral(".conf");
        // The user's organization file comes right after the user's application file.
        if (i == 0)
            names << folder + organization + QStringLiteral(".conf");
    }
    for (qsizetype i = 1; i < folders.size(); ++i)
        names << folders.at(i) + QLatin1Char('/') + organization + QStringLiteral(".conf");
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
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QFileInfo info(name);
        if (i == names.size() - 1) {
            // QSettings creates its lock file anew, and waits for good while anything holds the
            // name: a pipe, a folder, or a link of any kind, even one that leads nowhere.
            if (info.isSymLink() || (info.exists() && !info.isFile()))
                return name + QStringLiteral(" is not a regular file") + neither();
            continue;
        }
        // A store is followed through a link: a link to a regular file is fine, a link to a
        // pipe is not.
        if (!info.exists())
            continue;
        if (!info.isFile())
            return name + QStringLiteral(" is not a regular file") + neither();
        if (info.size() > maxSize)
            return name + QStringLiteral(" is larger than %1 bytes").arg(maxSize) + neither();
    }
    return QString();
}

QString SettingsStore::heldLockRefusal()
{
    const QStringList names = files();
    if (names.isEmpty())
        return QString();
    const QString &lockFile = names.last();
    HeldLock &last = lastHeldLock();
    const HeldLock now = lockAsItIs(lockFile);
    if (now.content.isEmpty() && !now.modified.isValid())
        return QString();
    QLockFile lock(lockFile);
    // Found held before and unchanged since: not waited for again.
    const bool knownHeld =
        last.file == now.file && last.content == now.content && last.modified == now.modified;
    if (!knownHeld && lock.tryLock(lockWaitMs)) {
        // Only looked at: QSettings takes it itself when it saves.
        lock.unlock();
        last = HeldLock();
        return QString();
    }
    if (!knownHeld && lock.error() != QLockFile::LockFailedError)
        return QString();
    last = lockAsItIs(lockFile);
    qint64 pid = 0;
    QString host;
    QString application;
    QString holder = QStringLiteral("another process");
    if (lock.getLockInfo(&pid, &host, &application) && pid > 0)
        holder = QStringLiteral("process %1 (%2 on %3)").arg(pid).arg(application, host);
    return lockFile + QStringLiteral(" is held by ") + holder +
           QStringLiteral(" for longer than %1 ms").arg(lockWaitMs) + neither();
}

QString SettingsStore::writeRefusal(const QVariantMap &values)
{
    const QStringList names = files();
    if (names.isEmpty())
        return QString();
    const QString &store = names.first();
    const QFileInfo info(store);
    // Qt writes a text's character as at most six (\xhhhh), and a point, a size or a group's
    // header in a few dozen.
    qint64 longest = info.exists() ? info.size() : 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        longest += it.key().size() + 64;
        if (it.value().typeId() == QMetaType::QString)
            longest += 6 * it.value().toString().size();
    }
    if (longest <= maxSize)
        return QString();
    qint64 written = -1;
    QString folder = RegularFile::temporaryFolder();
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QTemporaryDir scratch(folder + QStringLiteral("/quibron-settings-XXXXXX"));
    if (scratch.isValid()) {
        const QString copy = scratch.filePath(QStringLiteral("store.conf"));
        RegularFile source(store, RegularFile::Mode::Read);
        RegularFile target(copy, RegularFile::Mode::CreateNew);
        if (source && target) {
            const QByteArray bytes = source.file().read(maxSize + 1);
            if (target.write(bytes.constData(), bytes.size())) {
                target.file().close();
                QSettings settings(copy, QSettings::IniFormat);
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    settings.setValue(it.key(), it.value());
                settings.sync();
                if (settings.status() == QSettings::NoError)
                    written = QFileInfo(copy).size();
            }
        }
    }
    if (written >= 0 && written <= maxSize)
        return QString();
    return store + QStringLiteral(" would grow larger than %1 bytes: the settings are not written")
                       .arg(maxSize);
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
