#pragma once

#include <QString>

// Every image path is built from this folder of the embedded collection, so that one change
// here switches every icon and picture that the code names.
inline const QString imageDir = QStringLiteral(":/images/win");

// The product's web address: the organization domain of the settings store and the address
// that the About dialog invites the user to visit.
inline const QString productWebAddress = QStringLiteral("https://www.quibron.org");

inline const QString productName = QStringLiteral("Quibron");

// The application's id: the name of its desktop entry, icon and AppStream metainfo.
inline const QString productId = QStringLiteral("org.quibron.Quibron");

// Set by the build from the project's version.
inline const QString productVersion = QStringLiteral(QUIBRON_VERSION);
