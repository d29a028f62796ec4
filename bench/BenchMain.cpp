// Runs the benchmarks, then releases their shared data stores and folders while the platform
// is still whole.
#include <benchmark/benchmark.h>

#include "BenchData.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchData::ReleaseAll();
    return 0;
}
