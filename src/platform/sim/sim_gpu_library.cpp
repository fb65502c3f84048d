/*
 * Answers the vendor library calls from a JSON file that is read again for every query, so only
 * two state flags live between calls. The calls must run in order: load(), init(), the queries,
 * then shutdown(). Each of these takes the non-recursive m_mutex, so the private helpers must not
 * lock it again.
 */
#include "platform/sim/sim_gpu_library.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"

#include <nlohmann/json.hpp>

namespace zaruza::platform {

using Json = nlohmann::ordered_json;

SimGpuLibrary::SimGpuLibrary(std::string gpuFile) : m_file(std::move(gpuFile)) {}

Result<std::vector<double>> SimGpuLibrary::devices() const
{
    // An unreadable file, bad JSON and a "vendorLibrary" that is absent or no object all give this
    // error; a malformed "devices" gives OsError instead.
    const Error missing = Error::unavailable("the GPU vendor library is not installed");
    auto text = readWholeFile(m_file);
    if (!text.ok())
        return missing;
    const Json doc = parseBoundedJson(*text).value_or(Json(Json::value_t::discarded));
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("vendorLibrary") || !doc["vendorLibrary"].is_object())
        return missing;
    std::vector<double> out;
    const Json& lib = doc["vendorLibrary"];
    // Without "devices" the library still counts as present, with zero devices.
    if (lib.contains("devices")) {
        if (!lib["devices"].is_array())
            return Error::osError("GPU readings " + m_file + " are damaged");
        for (const Json& d : lib["devices"]) {
            if (!d.is_number())
                return Error::osError("GPU readings " + m_file + " are damaged");
            out.push_back(d.get<double>());
        }
    }
    return out;
}

Result<std::vector<double>> SimGpuLibrary::initialisedDevices() const
{
    if (!m_initialised)
        return Error::unavailable("the GPU vendor library is not initialised");
    return devices();
}

Status SimGpuLibrary::load()
{
    std::lock_guard lock(m_mutex);
    // Only success matters here; the list is dropped and read again by each query.
    auto d = devices();
    if (!d.ok())
        return d.error();
    m_loaded = true;
    return okStatus();
}

Status SimGpuLibrary::init()
{
    std::lock_guard lock(m_mutex);
    if (!m_loaded)
        return Error::unavailable("the GPU vendor library is not loaded");
    m_initialised = true;
    return okStatus();
}

Result<unsigned> SimGpuLibrary::deviceCount()
{
    std::lock_guard lock(m_mutex);
    auto d = initialisedDevices();
    if (!d.ok())
        return d.error();
    return static_cast<unsigned>(d->size());
}

Result<double> SimGpuLibrary::gpuUtilization(unsigned device)
{
    std::lock_guard lock(m_mutex);
    auto d = initialisedDevices();
    if (!d.ok())
        return d.error();
    // The file may have changed since deviceCount(), so the index is checked against this reading:
    // with [41.0], device 0 gives 41.0 and device 1 is refused.
    if (device >= d->size())
        return Error::invalidArgument("no such GPU device");
    return (*d)[device];
}

Status SimGpuLibrary::shutdown()
{
    std::lock_guard lock(m_mutex);
    if (!m_initialised)
        return Error::unavailable("the GPU vendor library is not initialised");
    // m_loaded stays set, so init() may follow without another load().
    m_initialised = false;
    return okStatus();
}

}  // namespace zaruza::platform
