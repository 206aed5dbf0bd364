#pragma once

#include <QLatin1String>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariantMap>

class QSettings;

// What the viewer keeps in its settings store between runs (the window's position and size, the
// folder of the not-installed list and the sample text): the keys, the defaults, and the one way
// they are read and written. The caller decides whether the store may be opened at all.
class ApplicationSettings
{
public:
    static constexpr QLatin1String posKey{"pos"};
    static constexpr QLatin1String sizeKey{"size"};
    static constexpr QLatin1String lastFolderKey{"lastFolder"};
    static constexpr QLatin1String sampleTextKey{"sampleText"};
    // Written by every fill of a font list, the folder it lists; never read back.
    static constexpr QLatin1String filledFolderKey{"FileSelector/LastFolder"};

    static constexpr QPoint defaultPos{200, 200};
    static constexpr QSize defaultSize{400, 400};

    // The defaults: the folder is the current one, the sample text empty.
    ApplicationSettings();

    // The values the store holds, each key's default where it holds none. A value of another
    // type is converted as QVariant converts it, and is the type's null value when it cannot be.
    static ApplicationSettings read(const QSettings &store);
    // What write() puts into the store, key by key.
    QVariantMap values() const;
    void write(QSettings &store) const;
    // What writeFilledFolder() puts into the store.
    static QVariantMap filledFolderValues(const QString &folder);
    static void writeFilledFolder(QSettings &store, const QString &folder);
    static void write(QSettings &store, const QVariantMap &values);

    QPoint pos = defaultPos;
    QSize size = defaultSize;
    QString lastFolder;
    QString sampleText;
};
