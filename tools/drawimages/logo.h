#pragma once

#include <QByteArray>
#include <QImage>

struct Fonts;

// The logo mark: a rounded indigo tile with a white Q and the Q's drop shadow, painted as a
// size x size icon (logo32.png, and the icon theme's sizes).
QImage drawLogo(int size, const Fonts &fonts);

// The same tile, written out as SVG at the size of the largest painted icon.
QByteArray logoSvg(const Fonts &fonts);
