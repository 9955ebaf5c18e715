// The one main() of orvo_benchmarks; every other file here only registers
// benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
