#pragma once

#include <QString>

// Every image path is built from this folder of the embedded collection, so that one change
// here switches every icon and picture that the code names.
inline const QString imageDir = QStringLiteral(":/images/win");
