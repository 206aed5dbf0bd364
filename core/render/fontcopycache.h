#pragma once

#include "core/files/regularfile.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

// The private copy of the font file being drawn (PrivateFileCopy), kept from one paint
// to the next while the file stays the file it was copied from, so that a paint does not copy a
// large font again and again. Whether it does is told by the identity of the file as it is opened
// for each paint (RegularFile::identity: device, inode, size, modification and change times), set
// against the identity it had while it was copied: any difference, another file or a file that is
// gone drops the copy. At most one copy is kept at a time.
//
// A time stamp is only as fine as the clock that the file system reads, which may tick once in
// several milliseconds (or once in two seconds, on FAT), so a file rewritten in place at the same
// size within one tick of its last change would keep its old identity. A copy is therefore kept
// only of a file whose last change lies settleTime or more before the copy began; a file changed
// more recently is copied again at each paint until it has stood still that long.
class FontCopyCache
{
public:
    static constexpr std::chrono::milliseconds defaultSettleTime{2000};
    // The copies made of a file whose identity changes while it is copied, before the last one
    // is drawn all the same (and not kept): another program rewriting the file without pause
    // must not hold the paint for good.
    static constexpr int maxCopies = 3;

    explicit FontCopyCache(qint64 maxData, std::chrono::nanoseconds settleTime = defaultSettleTime);
    ~FontCopyCache();
    FontCopyCache(const FontCopyCache &) = delete;
    FontCopyCache &operator=(const FontCopyCache &) = delete;

    // The kept copy when the open source is the file it was made from, unchanged since; null
    // otherwise, and then the kept copy is dropped.
    std::shared_ptr<RegularFile> kept(const RegularFile &source);
    // A new copy of the open source, kept in place of any other when the file stood still
    // while it was copied and long enough before; see PrivateFileCopy::make for a copy that
    // is not open, which is never kept.
    std::shared_ptr<RegularFile> copy(RegularFile &source);
    // Drops the kept copy: the file drawn last is gone, or cannot be drawn.
    void drop();
    // Whether the copy is the one kept now.
    bool isKept(const std::shared_ptr<RegularFile> &copy);

private:
    const qint64 maxData;
    const std::chrono::nanoseconds settleTime;
    QMutex mutex;
    std::shared_ptr<RegularFile> keptCopy;
    RegularFile::Identity keptIdentity;
};
