#include "trace/settingsstoreguard.h"

#include "core/files/settingsstore.h"
#include "trace/trace.h"

bool SettingsStoreGuard::usable(const QString &operation)
{
    const QString blocking = SettingsStore::blockingFile();
    if (blocking.isEmpty())
        return true;
    trace(QStringLiteral("settingsStore,") + operation, SettingsStore::refusal(blocking),
          QStringLiteral("R"));
    return false;
}
