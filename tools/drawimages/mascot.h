#pragma once

#include <QImage>

class QPainter;

// Quib: a round indigo creature shaped like a letter Q (the tail at its lower right), holding a
// quill pen. Painted in a 200x230 frame; the banner paints it too.
void paintMascot(QPainter &p);

// The mascot alone (quib200.png), at scale device pixels to the logical pixel.
QImage drawMascot(int scale);
