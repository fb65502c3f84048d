#pragma once

// The vendor GPU library of the simulated machine: present when the GPU file has a
// "vendorLibrary" object, whose "devices" array gives each device's utilisation.

#include "platform/gpu.h"

#include <mutex>

namespace zaruza::platform {

class SimGpuLibrary : public GpuVendorLibrary {
public:
    explicit SimGpuLibrary(std::string gpuFile);

    Status load() override;
    Status init() override;
    Result<unsigned> deviceCount() override;
    Result<double> gpuUtilization(unsigned device) override;
    Status shutdown() override;

private:
    Result<std::vector<double>> devices() const;
    // The devices once init() has run; call with m_mutex held.
    Result<std::vector<double>> initialisedDevices() const;

    std::string m_file;
    std::mutex m_mutex;
    bool m_loaded = false;
    bool m_initialised = false;
};

}  // namespace zaruza::platform
