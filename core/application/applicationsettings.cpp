/*
 * Moves the settings between the store and a plain object: read() lays stored values over the
 * defaults, while both kinds of write build a map of keys and values first and hand it to one
 * shared loop.
 */
#include "core/application/applicationsettings.h"

#include <QDir>
#include <QSettings>

ApplicationSettings::ApplicationSettings() : lastFolder(QDir::currentPath()) {}

ApplicationSettings ApplicationSettings::read(const QSettings &store)
{
    ApplicationSettings settings;
    // The new object's own fields are the fallbacks, so a store without "pos" gives 200, 200.
    settings.pos = store.value(posKey, settings.pos).toPoint();
    settings.size = store.value(sizeKey, settings.size).toSize();
    settings.lastFolder = store.value(lastFolderKey, settings.lastFolder).toString();
    settings.sampleText = store.value(sampleTextKey, settings.sampleText).toString();
    return settings;
}

QVariantMap ApplicationSettings::values() const
{
    return {
        {posKey, pos}, {sizeKey, size}, {lastFolderKey, lastFolder}, {sampleTextKey, sampleText}};
}

void ApplicationSettings::write(QSettings &store) const
{
    write(store, values());
}

QVariantMap ApplicationSettings::filledFolderValues(const QString &folder)
{
    return {{filledFolderKey, folder}};
}

void ApplicationSettings::writeFilledFolder(QSettings &store, const QString &folder)
{
    write(store, filledFolderValues(folder));
}

void ApplicationSettings::write(QSettings &store, const QVariantMap &values)
{
    // Keys missing from the map keep what the store holds, so writing the four settings leaves the
    // filled folder's entry alone.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
}
