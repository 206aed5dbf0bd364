#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// Face 0 of one font file, released by done() or, at the latest, when the holder goes out of
// scope.
class FreeTypeFace
{
public:
    FreeTypeFace(FT_Library library, const char *path)
        : openError(FT_New_Face(library, path, 0, &face))
    {
        if (openError)
            face = nullptr;
    }
    // Reads the font through the arguments' stream, which must outlive the face.
    FreeTypeFace(FT_Library library, const FT_Open_Args &args)
        : openError(FT_Open_Face(library, &args, 0, &face))
    {
        if (openError)
            face = nullptr;
    }
    ~FreeTypeFace() { done(); }
    FreeTypeFace(const FreeTypeFace &) = delete;
    FreeTypeFace &operator=(const FreeTypeFace &) = delete;

    explicit operator bool() const { return face != nullptr; }
    FT_Error error() const { return openError; }
    FT_Face operator->() const { return face; }
    FT_Face get() const { return face; }

    // Releases the face now and tells FreeType's verdict on it.
    FT_Error done()
    {
        FT_Error result = 0;
        if (face)
            result = FT_Done_Face(face);
        face = nullptr;
        return result;
    }

private:
    FT_Face face = nullptr;
    FT_Error openError;
};
