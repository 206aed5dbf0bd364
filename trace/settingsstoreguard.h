#pragma once

#include <QString>
#include <QVariantMap>

// The check that comes before every default-constructed QSettings outside the trace itself:
// the store's files are looked at (SettingsStore), and its lock, which QSettings waits for
// before it saves, and a refusal is traced.
class SettingsStoreGuard
{
public:
    // Whether a default-constructed QSettings may be made now. When not, a line of kind "R"
    // labelled "settingsStore," and the operation says why.
    static bool usable(const QString &operation);
    // Whether a default-constructed QSettings may be made now to write these values: usable(),
    // and a store that the write would not grow past its bound. When not, the same line.
    static bool writable(const QString &operation, const QVariantMap &values);
};
