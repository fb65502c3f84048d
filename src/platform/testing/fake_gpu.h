#pragma once

// Scripted GPU readings: performance counters that can fail at each step, and a vendor
// library that may be missing or fail; both count the calls made.

#include "platform/gpu.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace zaruza::platform::testing {

class FakePerfCounters : public PerfCounters {
public:
    struct Failures {
        std::optional<Error> open, enumerate, makePath, collect, close;
        std::set<std::string> addPaths;  // counter paths whose adding fails
    };
    struct Calls {
        int opened = 0, closed = 0, enumerations = 0, collections = 0;
        std::vector<std::string> added;  // paths, in the order they were added
    };

    FakePerfCounters();
    void setInstances(std::vector<std::string> names);
    // The value a counter path reads after a collection; an Error makes the read fail.
    void setValue(const std::string& counterPath, Result<double> value);
    void setFailures(Failures failures);
    Calls calls() const;

    Result<std::unique_ptr<PerfQuery>> openQuery() override;
    Result<std::vector<std::string>> instances(const std::string& object) override;
    Result<std::string> makeCounterPath(const std::string& object, const std::string& instance, unsigned instanceIndex,
                                        const std::string& counter) override;

    struct State {
        std::mutex mutex;
        std::vector<std::string> instances;
        std::map<std::string, Result<double>> values;
        Failures failures;
        Calls calls;
    };

private:
    std::shared_ptr<State> m_state;
};

class FakeGpuLibrary : public GpuVendorLibrary {
public:
    struct Calls {
        int loads = 0, inits = 0, counts = 0, shutdowns = 0;
    };

    void setPresent(bool present);
    void setInitError(std::optional<Error> error);
    void setCountError(std::optional<Error> error);
    void setDevices(std::vector<Result<double>> utilization);
    Calls calls() const;

    Status load() override;
    Status init() override;
    Result<unsigned> deviceCount() override;
    Result<double> gpuUtilization(unsigned device) override;
    Status shutdown() override;

private:
    mutable std::mutex m_mutex;
    bool m_present = true;
    std::optional<Error> m_initError, m_countError;
    std::vector<Result<double>> m_devices;
    Calls m_calls;
};

}  // namespace zaruza::platform::testing
