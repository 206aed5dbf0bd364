#pragma once

#include "core/files/regularfile.h"
#include "core/render/fontcopycache.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

class GlyphCheck;

// What a paint keeps of the font it drew last, for the next paint of it: the private copy of its
// file (FontCopyCache) and the glyph check of that copy (GlyphCheck), so that a paint neither
// copies the file nor opens a face again, and loads only the glyphs it has not seen. The check
// goes whenever the copy goes: its face maps the copy's bytes, so a check outliving its copy
// would hold two copies at once.
class KeptFont
{
public:
    explicit KeptFont(qint64 maxData,
                      std::chrono::nanoseconds settleTime = FontCopyCache::defaultSettleTime);
    ~KeptFont();
    KeptFont(const KeptFont &) = delete;
    KeptFont &operator=(const KeptFont &) = delete;

    // The one that every chunk renderer of the process shares.
    static KeptFont &shared();

    // FontCopyCache::kept, FontCopyCache::copy and FontCopyCache::drop, each dropping the glyph
    // check with the copy it was made for.
    std::shared_ptr<RegularFile> kept(const RegularFile &source);
    std::shared_ptr<RegularFile> copy(RegularFile &source);
    void drop();

    // GlyphCheck::failure for the text in a copy made here. The check of the kept copy is kept
    // with it; any other copy is checked afresh.
    QString glyphFailure(const std::shared_ptr<RegularFile> &copy, const QString &text,
                         int resolution, double pointSize);

private:
    QMutex mutex;
    FontCopyCache copies;
    // The check of copies' kept copy, made at its first check.
    std::unique_ptr<GlyphCheck> keptCheck;
};
