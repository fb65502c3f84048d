/*
 * Answers load queries with figures set by a test and records how they were asked. One mutex
 * guards both the figures and the records, so a sampler thread and the test can share the object.
 * A CPU query is recorded first, then waits while queries are held, then may throw, and only after
 * that takes a reading. Memory and disk queries ignore the hold.
 */
#include "platform/testing/fake_stats.h"

#include "platform/winpath.h"

#include <stdexcept>

#include "platform/linux/linux_system_stats.h"

namespace zaruza::platform::testing {

void FakeSystemStats::setCpuLoad(Result<double> value)
{
    std::lock_guard lock(m_mutex);
    m_cpu = std::move(value);
}

void FakeSystemStats::queueCpuLoads(std::vector<Result<double>> values)
{
    std::lock_guard lock(m_mutex);
    for (auto& v : values)
        m_cpuQueue.push_back(std::move(v));
}

void FakeSystemStats::setMemoryLoad(Result<double> value)
{
    std::lock_guard lock(m_mutex);
    m_memory = std::move(value);
}

void FakeSystemStats::setDiskUsage(const std::string& path, Result<DiskUsage> value)
{
    std::lock_guard lock(m_mutex);
    m_disks.insert_or_assign(winpath::foldCase(path), std::move(value));
}

void FakeSystemStats::setDefaultDiskUsage(Result<DiskUsage> value)
{
    std::lock_guard lock(m_mutex);
    m_defaultDisk = std::move(value);
}

DiskUsage FakeSystemStats::usage(std::uint64_t total, std::uint64_t free)
{
    DiskUsage u{total, free, 0.0};
    // A total of 0 keeps 0.0 and avoids dividing by zero. The subtraction is unsigned, so free
    // must not exceed total. usage(200, 50) gives 150 / 200, that is 75.0.
    if (total)
        u.usedPercent = roundToTenth(static_cast<double>(total - free) / static_cast<double>(total) * 100.0);
    return u;
}

void FakeSystemStats::holdCpuQueries(bool hold)
{
    std::lock_guard lock(m_mutex);
    m_holdCpu = hold;
    m_released.notify_all();
}

void FakeSystemStats::throwOnNextCpuQuery()
{
    std::lock_guard lock(m_mutex);
    m_throwOnNextCpu = true;
}

void FakeSystemStats::setDiskQueriesThrow(bool value)
{
    std::lock_guard lock(m_mutex);
    m_diskThrows = value;
}

int FakeSystemStats::cpuQueriesWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_cpuWaiting;
}

std::vector<std::thread::id> FakeSystemStats::cpuQueryThreads() const
{
    std::lock_guard lock(m_mutex);
    return m_cpuThreads;
}

int FakeSystemStats::cpuQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_cpuQueries;
}

std::vector<std::string> FakeSystemStats::diskQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_diskQueries;
}

Result<double> FakeSystemStats::cpuLoadSincePrevious()
{
    std::unique_lock lock(m_mutex);
    ++m_cpuQueries;
    m_cpuThreads.push_back(std::this_thread::get_id());
    // Raised before the wait, so cpuQueriesWaiting shows a held query. With no hold the lock is
    // kept throughout and other threads never see the raised count.
    ++m_cpuWaiting;
    m_released.wait(lock, [this] { return !m_holdCpu; });
    --m_cpuWaiting;
    // Comes before the queue is touched, so a query that throws uses up no queued reading.
    if (m_throwOnNextCpu) {
        m_throwOnNextCpu = false;
        throw std::runtime_error("the processor reading broke");
    }
    // The front reading also becomes the standing value: 10 and 20 queued answer 10, 20, 20, and
    // whatever setCpuLoad stored is replaced.
    if (!m_cpuQueue.empty()) {
        m_cpu = m_cpuQueue.front();
        m_cpuQueue.erase(m_cpuQueue.begin());
    }
    return m_cpu;
}

Result<double> FakeSystemStats::memoryLoad()
{
    std::lock_guard lock(m_mutex);
    return m_memory;
}

Result<DiskUsage> FakeSystemStats::diskUsage(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_diskQueries.push_back(path);
    if (m_diskThrows)
        throw std::runtime_error("the disk query broke");
    // Only letter case is folded; "/" and "\" still make different keys.
    if (auto it = m_disks.find(winpath::foldCase(path)); it != m_disks.end())
        return it->second;
    return m_defaultDisk;
}

}  // namespace zaruza::platform::testing
