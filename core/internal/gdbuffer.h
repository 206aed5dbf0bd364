#pragma once

#include <gd.h>

// A buffer that GD allocated (an encoded image), freed when the holder goes out of scope.
class GdBuffer
{
public:
    GdBuffer(void *data, int size) : bytes(data), length(data ? size : 0) {}
    ~GdBuffer()
    {
        if (bytes)
            gdFree(bytes);
    }
    GdBuffer(const GdBuffer &) = delete;
    GdBuffer &operator=(const GdBuffer &) = delete;

    const unsigned char *data() const { return static_cast<const unsigned char *>(bytes); }
    int size() const { return length; }

private:
    void *bytes;
    int length;
};
