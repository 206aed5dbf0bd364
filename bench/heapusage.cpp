#include "bench/heapusage.h"

#include <cstdlib>

// mallinfo2 is glibc's (2.33 on); it counts the blocks in use, not the pages the heap happens to
// keep mapped, so memory freed by one step does not hide what the next one holds.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>

qint64 heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}
#else
qint64 heapBytesInUse()
{
    return -1;
}
#endif
