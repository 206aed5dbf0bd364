#pragma once

#include <QString>

// The check that comes before every default-constructed QSettings outside the trace itself:
// the store's files are looked at (SettingsStore), and a refusal is traced.
class SettingsStoreGuard
{
public:
    // Whether a default-constructed QSettings may be made now. When not, a line of kind "R"
    // labelled "settingsStore," and the operation says why.
    static bool usable(const QString &operation);
};
