/*
 * Tries the doubled image first on dense screens, then the plain one; the pixmap is null if
 * neither loads.
 */
#include "images/imagepixmap.h"

#include "images/imagedir.h"

QPixmap imagePixmap(const QString &name, qreal devicePixelRatio)
{
    const QString path = imageDir + QLatin1Char('/') + name;
    QPixmap pixmap;
    if (devicePixelRatio > 1.0) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        QString twice = path;
        twice.insert(dot < 0 ? path.size() : dot, QLatin1String("@2x"));
        if (pixmap.load(twice))
            return pixmap;
    }
    pixmap.load(path);
    return pixmap;
}
