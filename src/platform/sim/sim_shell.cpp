/*
 * Turns an opened URI into one line of a log file, once checkUri() has accepted it and the config
 * file has had its chance to make the call fail. The application id is merely stored, under the
 * same mutex that orders the log writes.
 */
#include "platform/sim/sim_shell.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"

#include <nlohmann/json.hpp>

namespace zaruza::platform {

using Json = nlohmann::ordered_json;

SimShell::SimShell(std::string uriLog, std::string configFile)
    : m_log(std::move(uriLog)), m_config(std::move(configFile))
{
}

void SimShell::setAppUserModelId(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_id = id;
}

std::string SimShell::appUserModelId() const
{
    std::lock_guard lock(m_mutex);
    return m_id;
}

Status SimShell::openUri(const std::string& uri)
{
    if (auto s = checkUri(uri); !s.ok())
        return s;
    // Read again at each call. A file that cannot be read, is not a JSON object or has no string
    // under the key means no simulated failure.
    if (auto text = readWholeFile(m_config); text.ok()) {
        const Json doc = parseBoundedJson(*text).value_or(Json(Json::value_t::discarded));
        if (doc.is_object() && doc.contains("openUriError") && doc["openUriError"].is_string())
            return Error::osError(doc["openUriError"].get<std::string>());
    }
    std::lock_guard lock(m_mutex);
    // The replace handler substitutes bytes that are not valid UTF-8; the default one would throw
    // from dump().
    return appendLine(m_log, Json{{"uri", uri}}.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace zaruza::platform
