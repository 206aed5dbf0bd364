/*
 * Turns SettingsStore's refusal text, asked for afresh on every call, into a yes or no.
 */
#include "trace/settingsstoreguard.h"

#include "core/files/settingsstore.h"
#include "trace/trace.h"

bool SettingsStoreGuard::usable(const QString &operation)
{
    const QString refusal = SettingsStore::refusal();
    if (refusal.isEmpty())
        return true;
    // With tracestatus "off" this prints nothing, so callers must heed the result.
    trace(QStringLiteral("settingsStore,") + operation, refusal, QStringLiteral("R"));
    return false;
}
