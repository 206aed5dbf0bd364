#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

// A size object of its own on a face, as GD makes one for each resolution it draws at; released
// with the holder, which must not outlive the face.
class FreeTypeSize
{
public:
    explicit FreeTypeSize(FT_Face face)
    {
        if (FT_New_Size(face, &size))
            size = nullptr;
    }
    ~FreeTypeSize()
    {
        if (size)
            FT_Done_Size(size);
    }
    FreeTypeSize(const FreeTypeSize &) = delete;
    FreeTypeSize &operator=(const FreeTypeSize &) = delete;

    explicit operator bool() const { return size != nullptr; }
    FT_Size get() const { return size; }

private:
    FT_Size size = nullptr;
};
