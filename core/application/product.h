#pragma once

#include <QString>

// The product's web address: the organization domain of the settings store and the address
// that the About dialog invites the user to visit.
inline const QString productWebAddress = QStringLiteral("https://www.quibron.org");

inline const QString productName = QStringLiteral("Quibron");

// The application's id: the name of its desktop entry, icon and AppStream metainfo.
inline const QString productId = QStringLiteral("org.quibron.Quibron");
