/*
 * Measures CPU, RAM, GPU and storage use in rounds and converts them to whole gauge percentages. A
 * round refreshes the stored storage figure when it is due, then takes the other readings anew.
 * CPU load covers the time since the previous query, so prime() belongs before the first round.
 */
#include "monitoring/metrics_sampler.h"

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "platform/stats.h"
#include "platform/winpath.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zaruza {

void prime_cpu_reading(const platform::Platform& platform)
{
    try {
        if (platform.stats)
            (void)platform.stats->cpuLoadSincePrevious();
    } catch (...) {
    }
}

double monotonic_seconds(const platform::Platform& platform)
{
    if (platform.clock)
        return platform.clock->monotonic();
    using namespace std::chrono;
    // Steady-clock seconds have no fixed starting point, so use them only for differences.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int to_gauge_percent(double value)
{
    // NaN would pass through min and max unchanged, and converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    // Limiting comes before the cast so that huge or infinite values fit an int.
    return static_cast<int>(std::max(std::min(rounded, 100.0), 0.0));
}

// m_gpu is built from m_platform, so m_platform must stay declared first in the class.
MetricsSampler::MetricsSampler(std::shared_ptr<const platform::Platform> platform)
    : m_platform(std::move(platform)),
      m_gpu(m_platform ? m_platform->perf : nullptr, m_platform ? m_platform->gpuLibrary : nullptr,
            m_platform ? m_platform->clock : nullptr)
{
}

void MetricsSampler::prime()
{
    if (m_platform)
        prime_cpu_reading(*m_platform);
}

MetricsSample MetricsSampler::take_round()
{
    try {
        const double now = m_platform ? monotonic_seconds(*m_platform) : 0.0;
        if (!_storage_due || now >= *_storage_due) {
            update_storage();
            // Set only after the update returns, so a throwing update is retried next round. A
            // reading at 50 s makes the next one due at 170 s.
            _storage_due = now + STORAGE_INTERVAL_S;
        }
        return _sample();
    } catch (...) {
        return {};
    }
}

void MetricsSampler::update_storage()
{
    // Cleared first, so every early return below leaves 0 instead of an outdated figure.
    _storage_percent = 0.0;
    if (!m_platform || !m_platform->stats || !m_platform->env)
        return;
    const std::optional<std::string> home = m_platform->env->homeFolder();
    if (!home)
        return;
    std::string root = platform::winpath::driveRoot(*home);
    // When the home path yields no drive root, "\" is resolved against the current directory.
    if (root.empty())
        root = platform::winpath::absolute("\\", m_platform->env->currentDirectory());
    const platform::Result<platform::DiskUsage> usage = m_platform->stats->diskUsage(root);
    if (!usage || usage->total == 0)
        return;
    const double total = static_cast<double>(usage->total);
    const double free = static_cast<double>(std::min(usage->free, usage->total));
    _storage_percent = (total - free) / total * 100.0;
}

MetricsSample MetricsSampler::_sample()
{
    MetricsSample sample;
    if (m_platform && m_platform->stats) {
        // A reading that fails stays without a value: a false 0 % would move the gauge and
        // hide real load from the health check.
        if (const platform::Result<double> cpu = m_platform->stats->cpuLoadSincePrevious())
            sample.cpu = to_gauge_percent(*cpu);
        if (const platform::Result<double> ram = m_platform->stats->memoryLoad())
            sample.ram = to_gauge_percent(*ram);
    }
    if (const std::optional<double> gpu = m_gpu.gpu_percent())
        sample.gpu = to_gauge_percent(*gpu);
    // Storage is set even after a failed reading, so a sample returned here is never empty(); only
    // the catch in take_round() gives an empty one.
    sample.storage = to_gauge_percent(_storage_percent);
    return sample;
}

}  // namespace zaruza
