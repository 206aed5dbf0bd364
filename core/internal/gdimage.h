#pragma once

#include <gd.h>

// A GD image, destroyed when the holder goes out of scope.
class GdImage
{
public:
    GdImage(int width, int height) : image(gdImageCreate(width, height)) {}
    ~GdImage()
    {
        if (image)
            gdImageDestroy(image);
    }
    GdImage(const GdImage &) = delete;
    GdImage &operator=(const GdImage &) = delete;

    explicit operator bool() const { return image != nullptr; }
    gdImagePtr get() const { return image; }

private:
    gdImagePtr image;
};
