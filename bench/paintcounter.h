#pragma once

#include <QObject>
#include <QPointer>

// Counts the paint events that a widget receives, so that a benchmark knows that a repaint
// really painted and when a freshly shown window has painted for the first time.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject *watched);
    ~PaintCounter() override;

    int count() const { return paints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QObject> target;
    int paints = 0;
};
