// A fixed iteration count taken from AEROLYRE_BENCH_ITERATIONS, for runs under callgrind:
// the benchmark then runs exactly that many iterations, once.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace aerolyre {

inline void FixedIterationsFromEnvironment(benchmark::internal::Benchmark* bench) {
    const char* text = std::getenv("AEROLYRE_BENCH_ITERATIONS");
    if (text == nullptr || *text == '\0') {
        return;
    }
    char* end = nullptr;
    const long long count = std::strtoll(text, &end, 10);
    if (*end != '\0' || count <= 0) {
        std::fprintf(stderr, "AEROLYRE_BENCH_ITERATIONS must be a positive whole number, not %s\n",
                     text);
        std::exit(2);
    }
    bench->Iterations(static_cast<benchmark::IterationCount>(count));
}

} // namespace aerolyre
