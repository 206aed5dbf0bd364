/*
 * Turns the first refusal SettingsStore gives, if there is one, into a traced line and a false
 * result.
 */
#include "trace/settingsstoreguard.h"

#include "core/files/settingsstore.h"
#include "trace/trace.h"

namespace {

bool traced(const QString &operation, const QString &refusal)
{
    if (refusal.isEmpty())
        return true;
    // trace() takes the trace's non-recursive mutex, so a caller already holding it would deadlock
    // on a refusal.
    trace(QStringLiteral("settingsStore,") + operation, refusal, QStringLiteral("R"));
    return false;
}

} // namespace

bool SettingsStoreGuard::usable(const QString &operation)
{
    return traced(operation, SettingsStore::refusal()) &&
           traced(operation, SettingsStore::heldLockRefusal());
}

bool SettingsStoreGuard::writable(const QString &operation, const QVariantMap &values)
{
    return usable(operation) && traced(operation, SettingsStore::writeRefusal(values));
}
