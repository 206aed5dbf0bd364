#include "core/render/keptfont.h"

#include "core/fonts/fontfilelimits.h"
#include "core/render/glyphcheck.h"

#include <QFile>
#include <QMutexLocker>

KeptFont::KeptFont(qint64 maxData, std::chrono::nanoseconds settleTime)
    : copies(maxData, settleTime)
{
}

KeptFont::~KeptFont() = default;

KeptFont &KeptFont::shared()
{
    static KeptFont font(FontFileLimits::maxFontData);
    return font;
}

std::shared_ptr<RegularFile> KeptFont::kept(const RegularFile &source)
{
    const QMutexLocker lock(&mutex);
    std::shared_ptr<RegularFile> copy = copies.kept(source);
    // Null when the cache has just dropped the copy that the check was made for.
    if (!copy)
        keptCheck.reset();
    return copy;
}

std::shared_ptr<RegularFile> KeptFont::copy(RegularFile &source)
{
    const QMutexLocker lock(&mutex);
    // Before the copy: the cache drops its kept copy first, and so does its check.
    keptCheck.reset();
    return copies.copy(source);
}

void KeptFont::drop()
{
    const QMutexLocker lock(&mutex);
    keptCheck.reset();
    copies.drop();
}

QString KeptFont::glyphFailure(const std::shared_ptr<RegularFile> &copy, const QString &text,
                               int resolution, double pointSize)
{
    const QMutexLocker lock(&mutex);
    const QByteArray fontFile = QFile::encodeName(copy->path());
    if (!copies.isKept(copy))
        return GlyphCheck(fontFile).failure(text, resolution, pointSize);
    if (!keptCheck)
        keptCheck = std::make_unique<GlyphCheck>(fontFile);
    return keptCheck->failure(text, resolution, pointSize);
}
