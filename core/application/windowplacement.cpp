#include "core/application/windowplacement.h"

#include <QtGlobal>

bool WindowPlacement::isReachable(const QPoint &pos, int width, const QList<QRect> &areas)
{
    // A stored position may hold anything, so the sums are done in 64 bits.
    const qint64 left = pos.x();
    const qint64 right = left + qMax(width, 1);
    for (const QRect &area : areas) {
        if (left < qint64(area.x()) + area.width() && right > area.x() && pos.y() >= area.y() &&
            qint64(pos.y()) < qint64(area.y()) + area.height())
            return true;
    }
    return false;
}
