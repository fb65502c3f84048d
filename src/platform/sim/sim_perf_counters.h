#pragma once

// GPU engine counters of the simulated machine, from a JSON file read again at every
// enumeration and collection, so values can change while the program runs:
//   {"engines": [{"instance": "pid_4242_luid_0x0_0x1_phys_0_eng_0_engtype_3D",
//                 "utilization": 37.5}, ...],
//    "vendorLibrary": {"devices": [41.0]}}
// Without the file, or without "engines", the object has no instances.

#include "platform/gpu.h"

namespace zaruza::platform {

class SimPerfCounters : public PerfCounters {
public:
    explicit SimPerfCounters(std::string gpuFile);

    Result<std::unique_ptr<PerfQuery>> openQuery() override;
    Result<std::vector<std::string>> instances(const std::string& object) override;
    Result<std::string> makeCounterPath(const std::string& object, const std::string& instance, unsigned instanceIndex,
                                        const std::string& counter) override;

    struct Engine {
        std::string instance;
        double utilization = 0.0;
    };
    // The engines the file lists, in order; OsError for a damaged file.
    static Result<std::vector<Engine>> readEngines(const std::string& gpuFile);

private:
    std::string m_file;
};

}  // namespace zaruza::platform
