#pragma once

// System-wide load figures.

#include "platform/result.h"

#include <cstdint>
#include <string>

namespace zaruza::platform {

struct DiskUsage {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    double usedPercent = 0.0;  // (total - free) / total * 100, one decimal; 0 when total is 0
};

class SystemStats {
public:
    virtual ~SystemStats();
    // CPU load in percent (one decimal) since the previous call made on the calling thread;
    // each thread keeps its own previous reading. Does not wait.
    virtual Result<double> cpuLoadSincePrevious() = 0;
    // Physical-memory load in percent, one decimal.
    virtual Result<double> memoryLoad() = 0;
    // Volume of a Windows-form path ("C:\").
    virtual Result<DiskUsage> diskUsage(const std::string& path) = 0;
};

}  // namespace zaruza::platform
