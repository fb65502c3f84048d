#pragma once

#include "platform/path_map.h"
#include "platform/stats.h"

#include <cstdint>

namespace zaruza::platform {

// /proc/stat, /proc/meminfo and statvfs. The files are configurable for tests.
class LinuxSystemStats : public SystemStats {
public:
    explicit LinuxSystemStats(PathMap paths, std::string statFile = "/proc/stat",
                              std::string meminfoFile = "/proc/meminfo");

    Result<double> cpuLoadSincePrevious() override;
    Result<double> memoryLoad() override;
    Result<DiskUsage> diskUsage(const std::string& path) override;

private:
    PathMap m_paths;
    std::string m_stat;
    std::string m_meminfo;
    std::uint64_t m_id;  // keys this object's per-thread previous reading
};

// Percent with one decimal, an exact half going to the even neighbour.
double roundToTenth(double value);

}  // namespace zaruza::platform
