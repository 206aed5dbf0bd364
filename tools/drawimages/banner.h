#pragma once

#include <QImage>

struct Fonts;

// The About dialog's banner (quiblogo.png): the mascot and the product's name, with a hole where
// the dialog's version label shows through; at scale device pixels to the logical pixel.
QImage drawBanner(const Fonts &fonts, int scale);
