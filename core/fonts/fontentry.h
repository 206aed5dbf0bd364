#pragma once

#include <QString>

// One font file of a folder as the folder scan found it.
struct FontEntry
{
    // The name as the folder listing gives it, and the full path in native separators.
    QString fileName;
    QString path;
    // From face 0; empty when FreeType does not supply them or cannot open the file.
    QString family;
    QString styleName;
    // FreeType's error on opening the file, 0 when it opened. An entry that is no regular file
    // (or cannot be opened at all) carries FT_Err_Cannot_Open_Resource, a file that starts like
    // none of the accepted formats FT_Err_Unknown_File_Format, a Type 1 file larger than
    // FontFileLimits::maxType1Size FT_Err_Array_Too_Large; FreeType never sees any of them.
    int openError = 0;
    // FreeType's verdict on releasing the face, 0 when there was no face to release.
    int doneError = 0;

    bool isReadable() const { return openError == 0; }
};
