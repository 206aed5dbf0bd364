#pragma once

#include <QtGlobal>

// The bytes that the C heap holds in allocated blocks at this moment, or -1 where the C library
// cannot tell.
qint64 heapBytesInUse();
