#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// One FreeType library instance, released when the holder goes out of scope.
class FreeTypeLibrary
{
public:
    FreeTypeLibrary() : initError(FT_Init_FreeType(&library)) {}
    ~FreeTypeLibrary()
    {
        if (!initError)
            FT_Done_FreeType(library);
    }
    FreeTypeLibrary(const FreeTypeLibrary &) = delete;
    FreeTypeLibrary &operator=(const FreeTypeLibrary &) = delete;

    explicit operator bool() const { return !initError; }
    FT_Error error() const { return initError; }
    FT_Library get() const { return library; }

private:
    FT_Library library = nullptr;
    FT_Error initError;
};
