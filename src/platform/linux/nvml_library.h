#pragma once

// The NVIDIA management library, loaded at run time from the system's library path when it
// is installed ("libnvidia-ml.so.1"); the program works without it.

#include "platform/gpu.h"

#include <mutex>

namespace zaruza::platform {

class NvmlLibrary : public GpuVendorLibrary {
public:
    explicit NvmlLibrary(std::string soname = "libnvidia-ml.so.1");
    ~NvmlLibrary() override;

    Status load() override;
    Status init() override;
    Result<unsigned> deviceCount() override;
    Result<double> gpuUtilization(unsigned device) override;
    Status shutdown() override;

private:
    // The library's documented C interface, declared here: every call returns 0 on success.
    struct Utilization {
        unsigned int gpu;
        unsigned int memory;
    };
    using Device = void*;
    using InitFn = int (*)();
    using ShutdownFn = int (*)();
    using CountFn = int (*)(unsigned int*);
    using HandleFn = int (*)(unsigned int, Device*);
    using RatesFn = int (*)(Device, Utilization*);

    Error callFailed(const char* what, int code) const;

    std::string m_soname;
    std::mutex m_mutex;
    void* m_handle = nullptr;
    InitFn m_init = nullptr;
    ShutdownFn m_shutdown = nullptr;
    CountFn m_count = nullptr;
    HandleFn m_handleByIndex = nullptr;
    RatesFn m_rates = nullptr;
    using ErrorStringFn = const char* (*)(int);
    ErrorStringFn m_errorString = nullptr;
};

}  // namespace zaruza::platform
