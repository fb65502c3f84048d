#pragma once

// Scripted Security Center answers per provider, with a record of the calls.

#include "platform/security.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zaruza::platform::testing {

class FakeSecurityCenter : public SecurityCenter {
public:
    void setAvailable(bool available);
    // The call returns `status`; `health` is written only when given.
    void answer(std::uint32_t provider, std::uint32_t status, std::optional<std::uint32_t> health);
    std::vector<std::uint32_t> calls() const;

    bool available() override;
    std::uint32_t providerHealth(std::uint32_t provider, std::uint32_t& health) override;

private:
    mutable std::mutex m_mutex;
    bool m_available = true;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::optional<std::uint32_t>>> m_answers;
    std::vector<std::uint32_t> m_calls;
};

}  // namespace zaruza::platform::testing
