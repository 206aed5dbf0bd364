#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The files behind a default-constructed QSettings, looked at before one is made. QSettings
// opens its files for reading when it is constructed and takes a lock file when it saves: a pipe
// at one of those names (or a link to one) blocks it for good, and a lock file behind a link
// that leads nowhere keeps it trying for good. A store of many megabytes costs seconds and
// hundreds of megabytes at every start. Such a store is neither read nor written; the defaults
// apply, and the store is left as it is. A link to a regular file of a sensible size is a store
// like any other.
//
// The look and QSettings' own open are two steps: a pipe renamed into place between them still
// blocks. Only another program that means harm can do that to the user's own settings folder.
class SettingsStore
{
public:
    // The largest store that is read: a store holds a few short values, and QSettings reads a
    // store whole, and again for every QSettings made.
    static constexpr qint64 maxSize = qint64(1) << 20;

    // The longest that the store's lock may stay held by another process before a store that
    // is to be written is refused: QSettings waits for it before it saves, for as long as the
    // lock names a live process of the same name and is younger than Qt's 30 seconds, and for
    // good while that process keeps it fresh. A save holds the lock for a few milliseconds.
    static constexpr int lockWaitMs = 250;

    // The files that a default-constructed QSettings would read now, with the organization and
    // application names the application holds at this moment, most specific first, followed by
    // the lock file it takes to save. Empty where the store is not made of files.
    static QStringList files();
    // Why a default-constructed QSettings must not be made now, as a trace text that names the
    // file; empty when it may. A store file that exists must be a regular file (or a link to
    // one) of at most maxSize bytes; the lock file, when it exists, a regular file itself, not
    // a link of any kind.
    static QString refusal();
    // Why a store that is written must not be used now: the lock file that QSettings takes to
    // save is held by another process for longer than lockWaitMs; empty when the lock is free,
    // or cannot be taken for another reason (a folder that does not exist yet, no permission),
    // which QSettings meets the same way without waiting. A lock found held is waited for once:
    // while it stays as it was (the same content and time), later calls refuse at once. A store
    // that is only read (the trace's) needs no such look: QSettings takes no lock to read.
    static QString heldLockRefusal();

    // Why these values must not be written into the store now: the store that QSettings writes
    // (the first of files()) would then be larger than maxSize, and from the next read on
    // refused, so that nothing would be read or saved any more. Empty when they may. A write
    // that plainly fits (the store's size and each value at its longest as Qt writes it) is let
    // through at once; near the bound it is made on a copy of the store first, and measured.
    static QString writeRefusal(const QVariantMap &values);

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
