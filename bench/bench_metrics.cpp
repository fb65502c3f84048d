// One round of the metrics thread on this machine: CPU and memory load, the GPU reading and
// the stored storage figure; and a round that also reads the storage volume (once every
// 120 s in the program). Target: a round well under 1 ms.

#include "monitoring/metrics_sampler.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

using namespace zaruza;

namespace {

void BM_MetricsRound(benchmark::State& state)
{
    MetricsSampler sampler(platform::current());
    sampler.prime();
    (void)sampler.take_round();  // the first round reads the storage volume
    for (auto _ : state)
        benchmark::DoNotOptimize(sampler.take_round());
}

void BM_MetricsRoundWithStorage(benchmark::State& state)
{
    MetricsSampler sampler(platform::current());
    sampler.prime();
    for (auto _ : state) {
        sampler.update_storage();
        benchmark::DoNotOptimize(sampler._sample());
    }
}

}  // namespace

BENCHMARK(BM_MetricsRound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetricsRoundWithStorage)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
