#pragma once

#include <QColor>
#include <QImage>

// The list's icon of a TrueType font (ttfont.png), at scale device pixels to the logical pixel.
QImage drawTrueTypeIcon(int scale);

// The colours of the folder on the font folder's button, from light to its outline.
struct FolderColours
{
    QColor light;
    QColor mid;
    QColor dark;
    QColor line;
};

// The font folder's button (fileopen.png), in the colours of one platform's look.
QImage drawFolderIcon(const FolderColours &colours, int scale);

// The Quit entry's icon (exit.png).
QImage drawExitIcon(int scale);
