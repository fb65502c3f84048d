#pragma once

// GPU engine counters from the kernel's DRM devices: every "cardN" whose driver exposes a
// busy percentage (device/gpu_busy_percent, as amdgpu does) is one instance "cardN" of the
// "GPU Engine" object. Machines without such a card have no instances.

#include "platform/gpu.h"

namespace zaruza::platform {

class DrmPerfCounters : public PerfCounters {
public:
    explicit DrmPerfCounters(std::string drmFolder = "/sys/class/drm");

    Result<std::unique_ptr<PerfQuery>> openQuery() override;
    Result<std::vector<std::string>> instances(const std::string& object) override;
    Result<std::string> makeCounterPath(const std::string& object, const std::string& instance, unsigned instanceIndex,
                                        const std::string& counter) override;

private:
    std::string m_folder;
};

}  // namespace zaruza::platform
