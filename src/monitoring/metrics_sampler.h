#pragma once

#include "monitoring/gpu_reading.h"
#include "monitoring/metrics_sample.h"

#include <memory>
#include <optional>

namespace zaruza::platform {
struct Platform;
}

namespace zaruza {

// Makes the calling thread's first CPU-load query, so that its next one measures the time
// since now rather than whatever a first query reports. Failures are ignored.
void prime_cpu_reading(const platform::Platform& platform);

// The monotonic clock of the platform, in seconds.
double monotonic_seconds(const platform::Platform& platform);

// A measured percentage as a gauge shows it: rounded half to even, then limited to 0..100.
int to_gauge_percent(double value);

// The measuring half of the metrics monitor. Everything here runs on the sampling thread.
class MetricsSampler {
public:
    static constexpr double STORAGE_INTERVAL_S = 120.0;

    explicit MetricsSampler(std::shared_ptr<const platform::Platform> platform);

    // The thread's first CPU query, so that its first sample measures from here on.
    void prime();
    // One round: a fresh storage reading when due, then the sample. Never throws: a round that
    // fails in any way gives the empty sample.
    MetricsSample take_round();
    // Closes the GPU counters and shuts the vendor library down.
    void release() { m_gpu.release(); }

    void update_storage();
    MetricsSample _sample();
    double storage_percent() const { return _storage_percent; }

private:
    std::shared_ptr<const platform::Platform> m_platform;
    GpuReading m_gpu;
    double _storage_percent = 0.0;
    std::optional<double> _storage_due;  // none: read at the first round
};

}  // namespace zaruza
