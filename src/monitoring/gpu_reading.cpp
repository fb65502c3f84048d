/*
 * Samples GPU load on demand, asking the performance counters first and the vendor library only
 * when they yield nothing. Each counter reading first passes through the rebuild step, which
 * usually returns at once, then collects and keeps the highest value. The two sources have
 * separate delays, so a failure in one does not hold back the other. Handles stay open between
 * samples until a failure, a rebuild or release() closes them.
 */
#include "monitoring/gpu_reading.h"

#include "platform/clock.h"

#include <algorithm>
#include <map>
#include <string>

namespace zaruza {

using namespace zaruza::platform;

GpuReading::GpuReading(std::shared_ptr<PerfCounters> counters, std::shared_ptr<GpuVendorLibrary> library,
                       std::shared_ptr<const Clock> clock)
    : m_counters(std::move(counters)), m_library(std::move(library)), m_clock(std::move(clock))
{
}

GpuReading::~GpuReading() { release(); }

double GpuReading::now() const { return m_clock ? m_clock->monotonic() : 0.0; }

std::optional<double> GpuReading::gpu_percent()
{
    if (std::optional<double> value = _gpu_percent_windows())
        return value;
    return _gpu_percent_nvml();
}

void GpuReading::_init_windows_gpu_counters()
{
    const double started = now();
    if (_pdh_last_refresh && started - *_pdh_last_refresh < REBUILD_INTERVAL_S)
        return;
    // Stamped before the attempt, so a failing build is not retried for the whole interval.
    _pdh_last_refresh = started;
    // A working set is closed too: its instance list is fixed when built, so only a rebuild picks
    // up engines that appeared since.
    _close_pdh();
    if (!m_counters)
        return;

    Result<std::unique_ptr<PerfQuery>> opened = m_counters->openQuery();
    if (!opened || !*opened)
        return;
    std::unique_ptr<PerfQuery> query = std::move(opened).value();
    // The new set stays local until complete, so giving up leaves _pdh empty and the next attempt
    // waits out the interval.
    auto give_up = [&query] {
        (void)query->close();
        query.reset();
    };

    const Result<std::vector<std::string>> names = m_counters->instances(kGpuEngineObject);
    if (!names || names->empty())
        return give_up();

    CounterSet set;
    std::map<std::string, unsigned> occurrences;
    for (const std::string& name : *names) {
        // Repeated names are told apart by index: "a", "b", "a" get 0, 0, 1.
        const unsigned index = occurrences[name]++;
        const Result<std::string> path =
            m_counters->makeCounterPath(kGpuEngineObject, name, index, kUtilizationCounter);
        if (!path)
            return give_up();
        if (Result<PerfQuery::CounterHandle> counter = query->addCounter(*path))
            set.counters.push_back(*counter);
    }
    if (set.counters.empty())
        return give_up();

    set.query = std::move(query);
    _pdh = std::move(set);
    // Rate counters need two samples for a value; this is the first, and the reading's own collect
    // supplies the next.
    if (!_pdh->query->collect())
        _close_pdh();
}

std::optional<double> GpuReading::_gpu_percent_windows()
{
    _init_windows_gpu_counters();
    if (!_pdh)
        return std::nullopt;
    if (!_pdh->query->collect()) {
        // The refresh stamp stays: a set built at 100 s that fails at 110 s is not rebuilt until
        // 130 s, and the library fills in meanwhile.
        _close_pdh();
        return std::nullopt;
    }
    std::optional<double> highest;
    for (const PerfQuery::CounterHandle counter : _pdh->counters) {
        const Result<double> value = _pdh->query->formattedDouble(counter);
        if (value && *value >= 0.0)  // also drops NaN
            highest = std::max(highest.value_or(*value), *value);
    }
    // Rebuilds only if the interval has passed; this call still returns none, and a new set is
    // first read next time.
    if (!highest)
        _init_windows_gpu_counters();
    return highest;
}

std::optional<double> GpuReading::_gpu_percent_nvml()
{
    if (now() < _nvml_retry_at)
        return std::nullopt;
    auto back_off = [this]() -> std::optional<double> {
        _nvml_retry_at = now() + LIBRARY_RETRY_S;
        return std::nullopt;
    };
    if (!m_library || !m_library->load())
        return back_off();
    if (!_gpu_reader) {
        if (!m_library->init())
            return back_off();
        _gpu_reader = true;
    }
    const Result<unsigned> count = m_library->deviceCount();
    if (!count)
        return back_off();
    if (*count == 0)
        return std::nullopt;  // no delay: a device may appear at the next sample
    std::optional<double> highest;
    for (unsigned device = 0; device < *count; ++device) {
        const Result<double> value = m_library->gpuUtilization(device);
        // One failing device discards the values already read, so a partial maximum is never
        // reported.
        if (!value)
            return back_off();
        highest = std::max(highest.value_or(*value), *value);
    }
    return highest;
}

void GpuReading::_close_pdh()
{
    if (_pdh && _pdh->query)
        (void)_pdh->query->close();
    _pdh.reset();
}

void GpuReading::release()
{
    _close_pdh();
    // The flag pairs shutdown with a successful init, and clearing it makes a later reading
    // initialise again.
    if (_gpu_reader && m_library) {
        (void)m_library->shutdown();
        _gpu_reader = false;
    }
}

}  // namespace zaruza
