#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include <gd.h>

// The system's own GD (Debian's libgd3, libgd.so.3), loaded at run time beside the GD that the
// program links, so that a test or a benchmark can draw a text with both in one process. Debian
// builds it without text shaping.
class SystemGd
{
public:
    SystemGd();

    // Whether the library and every function used here were found; otherwise why not.
    bool isLoaded() const { return loaded; }
    QString errorString() const { return error; }

    // The text drawn as the sample draws a chunk at a device pixel ratio of 1: measured, then
    // drawn at 40 points, black on white, 3 pixels inside the image's edges, and encoded as PNG.
    // Empty, with *message set to GD's words, when GD fails.
    QByteArray drawPng(const QByteArray &fontFile, const QByteArray &text, QString *message) const;

private:
    QLibrary library;
    bool loaded = false;
    QString error;
    decltype(&gdImageStringFT) stringFT = nullptr;
    decltype(&gdImageCreate) create = nullptr;
    decltype(&gdImageColorResolve) colorResolve = nullptr;
    decltype(&gdImagePngPtr) pngPtr = nullptr;
    decltype(&gdFree) free = nullptr;
    decltype(&gdImageDestroy) destroy = nullptr;
    decltype(&gdFontCacheShutdown) fontCacheShutdown = nullptr;
};
