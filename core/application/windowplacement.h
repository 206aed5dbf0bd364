#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Whether a window placed at a stored position stays within the user's reach.
class WindowPlacement
{
public:
    // True when one of the areas (the screens' available geometries) shows the top edge of a
    // window of the given width placed at pos: the edge where the user grabs it.
    static bool isReachable(const QPoint &pos, int width, const QList<QRect> &areas);
};
