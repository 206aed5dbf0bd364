/*
 * Saves a variable's old state in the constructor and restores it in the destructor.
 */
#include "tests/support/environmentoverride.h"

#include <QFile>

EnvironmentOverride::EnvironmentOverride(const char *name, const QString &value)
    : name(name), wasSet(qEnvironmentVariableIsSet(name)), previous(qgetenv(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
}

EnvironmentOverride::~EnvironmentOverride()
{
    // wasSet keeps a variable that was set but empty from being removed.
    if (wasSet)
        qputenv(name, previous);
    else
        qunsetenv(name);
}
