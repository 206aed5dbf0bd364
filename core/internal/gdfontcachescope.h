#pragma once

#include <gd.h>

// Shuts GD's font cache down when the scope ends, so that every chunk opens the font file
// afresh and no font stays cached past the chunk that used it.
class GdFontCacheScope
{
public:
    GdFontCacheScope() = default;
    ~GdFontCacheScope() { gdFontCacheShutdown(); }
    GdFontCacheScope(const GdFontCacheScope &) = delete;
    GdFontCacheScope &operator=(const GdFontCacheScope &) = delete;
};
