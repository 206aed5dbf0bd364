#pragma once

#include <QByteArray>
#include <QString>

// Sets an environment variable (or removes it, for a null value) for the life of the object.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QString &value);
    ~EnvironmentOverride();
    Q_DISABLE_COPY(EnvironmentOverride)

private:
    const char *name;
    bool wasSet;
    QByteArray previous;
};
