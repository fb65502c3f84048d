#pragma once

// Linux has no Security Center: it cannot be reached, and a call answers "not implemented".

#include "platform/security.h"

namespace zaruza::platform {

class HostSecurityCenter : public SecurityCenter {
public:
    bool available() override { return false; }
    std::uint32_t providerHealth(std::uint32_t, std::uint32_t&) override { return kStatusNotImplemented; }
};

}  // namespace zaruza::platform
