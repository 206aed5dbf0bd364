#pragma once

#include <QPixmap>
#include <QString>

// The embedded image of the given name (as "quib200.png") from imageDir. On a screen with more
// than one device pixel to the logical pixel, the version drawn at twice the size (name@2x.png)
// where there is one: it keeps its edges sharp and covers the same logical rectangle, since
// loading a file named @2x gives the pixmap a device pixel ratio of 2.
QPixmap imagePixmap(const QString &name, qreal devicePixelRatio);
