/*
 * Loads the system's GD at run time, resolves each function by name and draws a text with it into
 * PNG bytes. The constructor decides once whether the library is usable, and drawPng() calls
 * through the stored pointers only when it is. Each drawing measures the text first, sizes an
 * image to fit, draws and encodes.
 */
#include "tests/support/systemgd.h"

#include <memory>

namespace {

template <typename Function> bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

} // namespace

SystemGd::SystemGd() : library(QStringLiteral("gd"), 3)
{
    if (!library.load()) {
        error = QStringLiteral("The system's GD cannot be loaded (Debian package libgd3): ") +
                library.errorString();
        return;
    }
    // The chain stops at the first name not found, so the error string below tells of that one.
    loaded = resolve(library, "gdImageStringFT", stringFT) &&
             resolve(library, "gdImageCreate", create) &&
             resolve(library, "gdImageColorResolve", colorResolve) &&
             resolve(library, "gdImagePngPtr", pngPtr) && resolve(library, "gdFree", free) &&
             resolve(library, "gdImageDestroy", destroy) &&
             resolve(library, "gdFontCacheShutdown", fontCacheShutdown);
    if (!loaded)
        error = QStringLiteral("The system's GD lacks a function: ") + library.errorString();
}

QByteArray SystemGd::drawPng(const QByteArray &fontFile, const QByteArray &text,
                             QString *message) const
{
    if (!loaded) {
        *message = error;
        return QByteArray();
    }
    // GD takes non-const character pointers, so it gets copies of its own.
    QByteArray font = fontFile;
    QByteArray string = text;
    constexpr double pointSize = 40.0;
    constexpr int margin = 3;
    int brect[8] = {};
    // Without an image GD only measures, filling brect with the text's corners.
    const char *failure =
        stringFT(nullptr, brect, 0, font.data(), pointSize, 0.0, 0, 0, string.data());
    QByteArray png;
    if (!failure) {
        // With a left edge of -2 and a right edge of 100 the width is 108; drawing then starts at
        // x = 5, which puts the left edge at 3.
        const std::unique_ptr<gdImage, decltype(destroy)> image(
            create(brect[2] - brect[6] + 2 * margin, brect[3] - brect[7] + 2 * margin), destroy);
        if (image) {
            // The first colour of a palette image is its background, so white must be resolved
            // before black.
            colorResolve(image.get(), 255, 255, 255);
            const int black = colorResolve(image.get(), 0, 0, 0);
            failure = stringFT(image.get(), brect, black, font.data(), pointSize, 0.0,
                               margin - brect[6], margin - brect[7], string.data());
            if (!failure) {
                int size = 0;
                // GD allocates the encoded bytes, so GD's own function must release them.
                const std::unique_ptr<void, decltype(free)> encoded(pngPtr(image.get(), &size),
                                                                    free);
                if (encoded)
                    png = QByteArray(static_cast<const char *>(encoded.get()), size);
            }
        }
    }
    fontCacheShutdown();
    if (failure)
        *message = QString::fromLatin1(failure);
    return png;
}
