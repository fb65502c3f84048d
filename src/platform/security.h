#pragma once

// Windows Security Center: the health of the registered security providers.

#include <cstdint>

namespace zaruza::platform {

// Provider bits and health values of the Security Center API.
inline constexpr std::uint32_t kProviderFirewall = 1;
inline constexpr std::uint32_t kProviderAntivirus = 4;
inline constexpr std::uint32_t kHealthGood = 0;
inline constexpr std::uint32_t kHealthNotMonitored = 1;
inline constexpr std::uint32_t kHealthPoor = 2;
inline constexpr std::uint32_t kHealthSnooze = 3;

// Status codes as the API returns them (HRESULT).
inline constexpr std::uint32_t kStatusOk = 0;
inline constexpr std::uint32_t kStatusNotImplemented = 0x80004001u;

class SecurityCenter {
public:
    virtual ~SecurityCenter();
    // Whether the library and its provider-health function can be reached.
    virtual bool available() = 0;
    // WscGetSecurityProviderHealth: returns the status code; writes `health` only when the
    // system has an answer, so a caller that set it first can tell "nothing written".
    virtual std::uint32_t providerHealth(std::uint32_t provider, std::uint32_t& health) = 0;
};

}  // namespace zaruza::platform
