#include "core/render/fontcopycache.h"

#include "core/files/privatefilecopy.h"

#include <QMutexLocker>

namespace {

qint64 nanosecondsSinceEpoch()
{
    // The system clock, since copy() compares the result with a file's last change; a steady clock
    // has no fixed epoch.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

FontCopyCache::FontCopyCache(qint64 maxData, std::chrono::nanoseconds settleTime)
    : maxData(maxData), settleTime(settleTime)
{
}

FontCopyCache::~FontCopyCache() = default;

std::shared_ptr<RegularFile> FontCopyCache::kept(const RegularFile &source)
{
    const QMutexLocker lock(&mutex);
    const RegularFile::Identity identity = source.identity();
    if (keptCopy && identity.isValid() && identity == keptIdentity)
        return keptCopy;
    keptCopy.reset();
    return nullptr;
}

std::shared_ptr<RegularFile> FontCopyCache::copy(RegularFile &source)
{
    const QMutexLocker lock(&mutex);
    // Dropped first: never two copies at once for the cache's sake.
    keptCopy.reset();
    RegularFile::Identity before = source.identity();
    for (int copies = 1;; ++copies) {
        const qint64 started = nanosecondsSinceEpoch();
        // At the size the file has now: a file rewritten in place may have grown or shrunk.
        std::shared_ptr<RegularFile> made(
            PrivateFileCopy::make(source, maxData, before.isValid() ? before.size : -1));
        if (!made->isOpen())
            return made;
        const RegularFile::Identity after = source.currentIdentity();
        if (after.isValid() && after == before) {
            if (before.lastChange() <= started - settleTime.count()) {
                keptCopy = made;
                keptIdentity = before;
            }
            return made;
        }
        // Changed while it was copied: the copy may mix two versions of the file.
        if (!after.isValid() || copies == maxCopies)
            return made;
        before = after;
    }
}

void FontCopyCache::drop()
{
    const QMutexLocker lock(&mutex);
    keptCopy.reset();
}

bool FontCopyCache::isKept(const std::shared_ptr<RegularFile> &copy)
{
    const QMutexLocker lock(&mutex);
    return copy && copy == keptCopy;
}
