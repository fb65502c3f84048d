/*
 * Answers Security Center questions from a JSON file that is read anew on each call, so edits show
 * at once and no state is shared between calls. A missing, unreadable or damaged file is treated
 * alike: the center is unavailable and providers answer "not implemented".
 */
#include "platform/sim/sim_security_center.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"

#include <nlohmann/json.hpp>

namespace zaruza::platform {

using Json = nlohmann::ordered_json;

namespace {

std::optional<Json> readDoc(const std::string& file)
{
    auto text = readWholeFile(file);
    if (!text.ok())
        return std::nullopt;
    Json doc = parseBoundedJson(*text).value_or(Json(Json::value_t::discarded));
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

}  // namespace

SimSecurityCenter::SimSecurityCenter(std::string securityFile) : m_file(std::move(securityFile)) {}

bool SimSecurityCenter::available() { return readDoc(m_file).has_value(); }

// health is written only when the status is kStatusOk and the entry holds a usable number, so the
// caller must set it beforehand and look at the returned status.
std::uint32_t SimSecurityCenter::providerHealth(std::uint32_t provider, std::uint32_t& health)
{
    const auto doc = readDoc(m_file);
    if (!doc || !doc->contains("providers") || !(*doc)["providers"].is_object())
        return kStatusNotImplemented;
    const Json& providers = (*doc)["providers"];
    // A known provider is looked up by name first, then by number; others have an empty name and
    // go straight to the number.
    const char* name = provider == kProviderAntivirus ? "antivirus" : provider == kProviderFirewall ? "firewall" : "";
    const Json* entry = nullptr;
    if (*name && providers.contains(name))
        entry = &providers[name];
    else if (providers.contains(std::to_string(provider)))
        entry = &providers[std::to_string(provider)];
    if (!entry || !entry->is_object())
        return kStatusNotImplemented;
    // A missing status, or one that isn't a non-negative integer, counts as success: {"health": 2}
    // returns kStatusOk and sets health to 2.
    std::uint32_t status = kStatusOk;
    if (entry->contains("status") && (*entry)["status"].is_number_unsigned())
        status = (*entry)["status"].get<std::uint32_t>();
    if (status == kStatusOk && entry->contains("health") && (*entry)["health"].is_number_unsigned())
        health = (*entry)["health"].get<std::uint32_t>();
    return status;
}

}  // namespace zaruza::platform
