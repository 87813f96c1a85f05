// veldran_kernels: every kernel_*.cpp registers its Google Benchmark cases; this is the
// one main they run under.

#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
