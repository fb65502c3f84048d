#pragma once

// Security Center answers of the simulated machine, from a JSON file:
//   {"providers": {"antivirus": {"status": 0, "health": 0},
//                  "firewall":  {"status": 0, "health": 2}}}
// Providers may also be named by their number ("4", "1"). Without the file the Security
// Center cannot be reached; a provider the file does not name answers "not implemented"
// and writes no health.

#include "platform/security.h"

#include <string>

namespace zaruza::platform {

class SimSecurityCenter : public SecurityCenter {
public:
    explicit SimSecurityCenter(std::string securityFile);

    bool available() override;
    std::uint32_t providerHealth(std::uint32_t provider, std::uint32_t& health) override;

private:
    std::string m_file;
};

}  // namespace zaruza::platform
