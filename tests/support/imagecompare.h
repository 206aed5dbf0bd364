#pragma once

#include <QImage>

// Images are compared premultiplied: a pixmap keeps its pixels that way, and premultiplying is
// exact integer arithmetic, while going back to straight alpha rounds differently from one CPU
// to another.
QImage premultipliedOf(const QImage &image);

// The largest difference of one colour channel between two images of the same size; 256 when
// their sizes differ.
int largestDifference(const QImage &a, const QImage &b);
