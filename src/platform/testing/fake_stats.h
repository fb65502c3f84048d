#pragma once

#include "platform/stats.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zaruza::platform::testing {

// Scripted load figures. CPU readings can be queued; when the queue is empty the last
// set value repeats. Disk figures are per path (compared ignoring case), with a default.
// A test can hold CPU queries (they wait until released, to catch a sampler mid-round)
// and make the next CPU query or every disk query throw, as a broken system call would.
class FakeSystemStats : public SystemStats {
public:
    void setCpuLoad(Result<double> value);
    void queueCpuLoads(std::vector<Result<double>> values);
    void setMemoryLoad(Result<double> value);
    void setDiskUsage(const std::string& path, Result<DiskUsage> value);
    void setDefaultDiskUsage(Result<DiskUsage> value);
    static DiskUsage usage(std::uint64_t total, std::uint64_t free);  // percent computed

    void holdCpuQueries(bool hold);
    void throwOnNextCpuQuery();
    void setDiskQueriesThrow(bool value);

    int cpuQueries() const;
    int cpuQueriesWaiting() const;
    std::vector<std::thread::id> cpuQueryThreads() const;
    std::vector<std::string> diskQueries() const;

    Result<double> cpuLoadSincePrevious() override;
    Result<double> memoryLoad() override;
    Result<DiskUsage> diskUsage(const std::string& path) override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holdCpu = false;
    bool m_throwOnNextCpu = false;
    bool m_diskThrows = false;
    int m_cpuWaiting = 0;
    std::vector<std::thread::id> m_cpuThreads;
    Result<double> m_cpu = 0.0;
    std::vector<Result<double>> m_cpuQueue;
    Result<double> m_memory = 0.0;
    std::map<std::string, Result<DiskUsage>> m_disks;
    Result<DiskUsage> m_defaultDisk = Error::notFound("the device is not ready", 21);
    int m_cpuQueries = 0;
    std::vector<std::string> m_diskQueries;
};

}  // namespace zaruza::platform::testing
