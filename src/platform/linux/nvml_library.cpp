/*
 * Reaches a GPU management library through function pointers that load() resolves at run time, so
 * nothing links against it. The order of calls is load(), init(), the queries, then shutdown().
 * One mutex serialises these calls, and a non-null m_handle is the sign that the required pointers
 * are set, which is why the other calls test it first.
 */
#include "platform/linux/nvml_library.h"

#include <dlfcn.h>

namespace zaruza::platform {

NvmlLibrary::NvmlLibrary(std::string soname) : m_soname(std::move(soname)) {}

NvmlLibrary::~NvmlLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

Status NvmlLibrary::load()
{
    std::lock_guard lock(m_mutex);
    // A repeated load() succeeds without opening the library again, so the destructor's single
    // dlclose balances the single dlopen.
    if (m_handle)
        return okStatus();
    // A bare soname: the dynamic loader searches only the system's library folders.
    if (m_soname.find('/') != std::string::npos)
        return Error::invalidArgument("the GPU library is loaded by name only");
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call, and RTLD_LOCAL
    // keeps the library's names out of other libraries' symbol lookup.
    void* handle = ::dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Error::unavailable(m_soname + " is not installed");
    // The versioned name is tried first and the older one only if it is absent. Where both names
    // are equal there is no fallback.
    auto sym = [&](const char* name, const char* fallback) {
        void* p = ::dlsym(handle, name);
        return p ? p : ::dlsym(handle, fallback);
    };
    m_init = reinterpret_cast<InitFn>(sym("nvmlInit_v2", "nvmlInit"));
    m_shutdown = reinterpret_cast<ShutdownFn>(sym("nvmlShutdown", "nvmlShutdown"));
    m_count = reinterpret_cast<CountFn>(sym("nvmlDeviceGetCount_v2", "nvmlDeviceGetCount"));
    m_handleByIndex = reinterpret_cast<HandleFn>(sym("nvmlDeviceGetHandleByIndex_v2", "nvmlDeviceGetHandleByIndex"));
    m_rates = reinterpret_cast<RatesFn>(sym("nvmlDeviceGetUtilizationRates", "nvmlDeviceGetUtilizationRates"));
    m_errorString = reinterpret_cast<ErrorStringFn>(sym("nvmlErrorString", "nvmlErrorString"));
    // m_errorString is left out of this test because callFailed() can do without it.
    if (!m_init || !m_shutdown || !m_count || !m_handleByIndex || !m_rates) {
        ::dlclose(handle);
        m_init = nullptr;
        return Error::unavailable(m_soname + " lacks the functions this program needs");
    }
    // Set only after the check above, so a failed load leaves m_handle null and can be tried
    // again.
    m_handle = handle;
    return okStatus();
}

// Takes no lock: callers already hold m_mutex, which is not recursive, so locking here would
// deadlock.
Error NvmlLibrary::callFailed(const char* what, int code) const
{
    std::string text = std::string(what) + " failed";
    if (m_errorString) {
        if (const char* s = m_errorString(code))
            text += std::string(": ") + s;
    }
    return Error::osError(text, code);
}

Status NvmlLibrary::init()
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return Error::unavailable("the GPU library is not loaded");
    if (const int rc = m_init(); rc != 0)
        return callFailed("nvmlInit", rc);
    return okStatus();
}

Result<unsigned> NvmlLibrary::deviceCount()
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return Error::unavailable("the GPU library is not loaded");
    unsigned int count = 0;
    if (const int rc = m_count(&count); rc != 0)
        return callFailed("nvmlDeviceGetCount", rc);
    return count;
}

Result<double> NvmlLibrary::gpuUtilization(unsigned device)
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return Error::unavailable("the GPU library is not loaded");
    Device handle = nullptr;
    if (const int rc = m_handleByIndex(device, &handle); rc != 0)
        return callFailed("nvmlDeviceGetHandleByIndex", rc);
    Utilization rates{};
    if (const int rc = m_rates(handle, &rates); rc != 0)
        return callFailed("nvmlDeviceGetUtilizationRates", rc);
    return static_cast<double>(rates.gpu);
}

Status NvmlLibrary::shutdown()
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return Error::unavailable("the GPU library is not loaded");
    // Success leaves m_handle set, so init() may follow again without another load().
    if (const int rc = m_shutdown(); rc != 0)
        return callFailed("nvmlShutdown", rc);
    return okStatus();
}

}  // namespace zaruza::platform
