#pragma once

#include <QString>
#include <QStringList>

// The files behind a default-constructed QSettings, looked at before one is made. QSettings
// opens its files for reading when it is constructed and waits for a lock file when it saves: a
// pipe at one of those names (or a link to one) blocks it for good. Such a store is neither read
// nor written; the defaults apply. A link to a regular file is a store like any other.
//
// The look and QSettings' own open are two steps: a pipe renamed into place between them still
// blocks. Only another program that means harm can do that to the user's own settings folder.
class SettingsStore
{
public:
    // The files that a default-constructed QSettings would read now, with the organization and
    // application names the application holds at this moment, most specific first, followed by
    // the lock file it takes to save. Empty where the store is not made of files.
    static QStringList files();
    // The first of files() that exists and is not a regular file; empty when there is none.
    static QString blockingFile();
    // The trace text that says why a store with that file is left alone.
    static QString refusal(const QString &file);

    // The first of files() that holds a value in Qt's serialised form, "@Variant(...)", which
    // this program never writes; empty when none does. Qt rebuilds such a value as whatever type
    // it names, and a few types (a cursor, a pixmap) end the program when no application object
    // exists yet, as before main, where the trace reads its store.
    static QString serialisedValueFile();
    // Whether that one file (a regular one) holds such a value.
    static bool holdsSerialisedValue(const QString &file);
    // The trace text that says why a store with that file is not read.
    static QString serialisedValueRefusal(const QString &file);
};
