/*
 * Carries position, size, last folder and sample text between memory and a QSettings store.
 */
#include "core/application/applicationsettings.h"

#include <QDir>
#include <QSettings>

ApplicationSettings::ApplicationSettings() : lastFolder(QDir::currentPath()) {}

ApplicationSettings ApplicationSettings::read(const QSettings &store)
{
    ApplicationSettings settings;
    // The member's default is the fallback, so a missing key leaves that value unchanged.
    settings.pos = store.value(posKey, settings.pos).toPoint();
    settings.size = store.value(sizeKey, settings.size).toSize();
    settings.lastFolder = store.value(lastFolderKey, settings.lastFolder).toString();
    settings.sampleText = store.value(sampleTextKey, settings.sampleText).toString();
    return settings;
}

void ApplicationSettings::write(QSettings &store) const
{
    store.setValue(posKey, pos);
    store.setValue(sizeKey, size);
    store.setValue(lastFolderKey, lastFolder);
    store.setValue(sampleTextKey, sampleText);
}

void ApplicationSettings::writeFilledFolder(QSettings &store, const QString &folder)
{
    // Neither read() nor write() touches this key, so saving the other settings leaves the
    // recorded folder as it was.
    store.setValue(filledFolderKey, folder);
}
