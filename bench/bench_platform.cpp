// Process snapshot and system-statistics sample on this machine. Targets: a statistics
// sample under 0.2 ms; a full snapshot under 50 us per process.

#include "platform/act_scope.h"
#include "platform/linux/linux_process_table.h"
#include "platform/linux/linux_system_stats.h"
#include "platform/path_map.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace zaruza::platform;

namespace {

// Times each table.snapshot call with its own clock as well as the benchmark's, because the
// per-process cost needs each round's duration divided by that round's process count.
void snapshot(benchmark::State& state, unsigned fields)
{
    LinuxProcessTable table(PathMap::hostDefault(), ActScope::nowhere());
    std::size_t count = 0;
    double microsPerProcess = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto list = table.snapshot(fields);
        // Read before the list is counted or destroyed, so us_per_process covers the call alone,
        // while the benchmark's own time also includes freeing the list.
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        count = list ? list->size() : 0;
        // A failed or empty snapshot adds 0 instead of dividing by zero, but its round still
        // counts in the average and lowers it.
        microsPerProcess += count ? us / static_cast<double>(count) : 0.0;
        benchmark::DoNotOptimize(list);
    }
    state.counters["processes"] = static_cast<double>(count);
    // kAvgIterations divides the sum by the iterations: rounds of 3000 and 6000 us over 300
    // processes add 10 and 20, reported as 15.
    state.counters["us_per_process"] = benchmark::Counter(microsPerProcess, benchmark::Counter::kAvgIterations);
}

void BM_SnapshotAllFields(benchmark::State& state) { snapshot(state, FieldAll); }
void BM_SnapshotProcessWindowFields(benchmark::State& state)
{
    snapshot(state, FieldName | FieldCreateTime | FieldParent | FieldMemory | FieldCpuTimes);
}

void BM_StatisticsSample(benchmark::State& state)
{
    // Built once outside the loop, so construction is untimed and successive cpuLoadSincePrevious
    // calls share one object.
    LinuxSystemStats stats(PathMap::hostDefault());
    for (auto _ : state) {
        auto cpu = stats.cpuLoadSincePrevious();
        auto mem = stats.memoryLoad();
        benchmark::DoNotOptimize(cpu);
        benchmark::DoNotOptimize(mem);
    }
}

void BM_DiskUsage(benchmark::State& state)
{
    LinuxSystemStats stats(PathMap::hostDefault());
    for (auto _ : state) {
        auto disk = stats.diskUsage("C:\\");
        benchmark::DoNotOptimize(disk);
    }
}

}  // namespace

BENCHMARK(BM_SnapshotAllFields)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotProcessWindowFields)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatisticsSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiskUsage)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
