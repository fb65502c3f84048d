#pragma once

// GPU load readings. PerfCounters mirrors the performance-counter calls (open a query, list
// an object's instances, make a counter path, add counters, collect, read as a double,
// close), one call per step, so that a caller can react to the step that failed.
// GpuVendorLibrary is the optional vendor management library (NVML), loaded at run time.

#include "platform/result.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zaruza::platform {

inline constexpr const char* kGpuEngineObject = "GPU Engine";
inline constexpr const char* kUtilizationCounter = "Utilization Percentage";

// One open query (PdhOpenQuery ... PdhCloseQuery). Destroying it closes it.
class PerfQuery {
public:
    using CounterHandle = std::size_t;
    virtual ~PerfQuery();

    // A failure leaves the query as it was; the caller may skip that counter.
    virtual Result<CounterHandle> addCounter(const std::string& path) = 0;
    // Takes one data point for every counter of the query.
    virtual Status collect() = 0;
    // The counter's value at the last collection.
    virtual Result<double> formattedDouble(CounterHandle counter) = 0;
    // Closes the query; later calls fail. A second close is an error too.
    virtual Status close() = 0;
};

class PerfCounters {
public:
    virtual ~PerfCounters();
    virtual Result<std::unique_ptr<PerfQuery>> openQuery() = 0;
    // The object's instance names in the system's order; the same name may occur more than
    // once. NotFound when the object does not exist.
    virtual Result<std::vector<std::string>> instances(const std::string& object) = 0;
    virtual Result<std::string> makeCounterPath(const std::string& object, const std::string& instance,
                                                unsigned instanceIndex, const std::string& counter) = 0;
};

// The counter path Windows builds for these elements: "\Object(Instance#Index)\Counter",
// the "#Index" part left out for index 0.
std::string formatCounterPath(const std::string& object, const std::string& instance, unsigned instanceIndex,
                              const std::string& counter);

struct CounterPathParts {
    std::string object, instance, counter;
    unsigned instanceIndex = 0;
};
// The reverse of formatCounterPath; InvalidArgument when the text is not such a path.
Result<CounterPathParts> parseCounterPath(const std::string& path);

class GpuVendorLibrary {
public:
    virtual ~GpuVendorLibrary();
    // Loads the library; Unavailable when it is not installed. Loading twice is harmless.
    virtual Status load() = 0;
    virtual Status init() = 0;
    virtual Result<unsigned> deviceCount() = 0;
    // The device's GPU utilisation in percent.
    virtual Result<double> gpuUtilization(unsigned device) = 0;
    virtual Status shutdown() = 0;
};

}  // namespace zaruza::platform
