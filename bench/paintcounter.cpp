/*
 * Counts paint events through an event filter on the watched object, which still receives every
 * event.
 */
#include "bench/paintcounter.h"

#include <QEvent>

PaintCounter::PaintCounter(QObject *watched) : target(watched)
{
    target->installEventFilter(this);
}

PaintCounter::~PaintCounter()
{
    // Null once the watched object has been destroyed.
    if (target)
        target->removeEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == target && event->type() == QEvent::Paint)
        ++paints;
    return false;
}
