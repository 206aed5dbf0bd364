#include "bench/benchmarks.h"

// Without X11 there is no private X server to start the viewer under.
void registerDisplayBenchmarks() {}
