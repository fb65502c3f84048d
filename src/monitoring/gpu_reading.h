#pragma once

#include "platform/gpu.h"

#include <memory>
#include <optional>
#include <vector>

namespace zaruza::platform {
class Clock;
}

namespace zaruza {

// The GPU load for the metrics monitor: the largest "Utilization Percentage" of all "GPU Engine"
// counter instances, or, when the counters give nothing, the largest device utilisation of the
// vendor library. Used on the sampling thread only.
class GpuReading {
public:
    static constexpr double REBUILD_INTERVAL_S = 30.0;
    static constexpr double LIBRARY_RETRY_S = 60.0;

    GpuReading(std::shared_ptr<platform::PerfCounters> counters, std::shared_ptr<platform::GpuVendorLibrary> library,
               std::shared_ptr<const platform::Clock> clock);
    ~GpuReading();
    GpuReading(const GpuReading&) = delete;
    GpuReading& operator=(const GpuReading&) = delete;

    // Percent, not capped; none when neither source has a value.
    std::optional<double> gpu_percent();

    // Rebuilds the counter set when the rebuild interval has passed (or it was never built).
    void _init_windows_gpu_counters();
    std::optional<double> _gpu_percent_windows();
    std::optional<double> _gpu_percent_nvml();
    void _close_pdh();

    // Closes the counters and shuts the library down if it was initialised. Safe to repeat.
    void release();

    bool counters_open() const { return _pdh.has_value(); }
    std::size_t counter_count() const { return _pdh ? _pdh->counters.size() : 0; }
    bool library_initialised() const { return _gpu_reader; }

private:
    struct CounterSet {
        std::unique_ptr<platform::PerfQuery> query;
        std::vector<platform::PerfQuery::CounterHandle> counters;
    };
    double now() const;

    std::shared_ptr<platform::PerfCounters> m_counters;
    std::shared_ptr<platform::GpuVendorLibrary> m_library;
    std::shared_ptr<const platform::Clock> m_clock;

    std::optional<CounterSet> _pdh;
    // None until the first attempt, so the first reading always builds the counters,
    // whatever the monotonic clock reads at that moment.
    std::optional<double> _pdh_last_refresh;
    bool _gpu_reader = false;  // the library was initialised
    double _nvml_retry_at = 0.0;
};

}  // namespace zaruza
