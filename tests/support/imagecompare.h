#pragma once

#include <QImage>

// Images are compared premultiplied: a pixmap keeps its pixels that way, and premultiplying is
// exact integer arithmetic, while going back to straight alpha rounds differently from one CPU
// to another.
QImage premultipliedOf(const QImage &image);

// The largest difference of one colour channel between two images of the same size; 256 when
// their sizes differ.
int largestDifference(const QImage &a, const QImage &b);

// How alike the ink (the dark pixels) of two drawings of one text is, from -1 to 1: each image's
// ink is trimmed to its bounding box and scaled to one box, and the two are compared by
// normalised cross-correlation. Robust to what differs between rasterisers (hinting, the size
// in pixels, antialiasing, margins); far from 1 where glyphs differ, stand elsewhere or in
// another order. 0 when either image has no ink.
double inkLikeness(const QImage &a, const QImage &b);
