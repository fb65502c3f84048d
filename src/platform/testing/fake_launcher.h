#pragma once

// Records every start; gives out increasing pids, or a scripted error.

#include "platform/launcher.h"

#include <mutex>
#include <optional>
#include <vector>

namespace zaruza::platform::testing {

class FakeLauncher : public ProgramLauncher {
public:
    explicit FakeLauncher(std::uint32_t firstPid = 50000) : m_nextPid(firstPid) {}

    void failStarts(std::optional<Error> error);
    std::vector<LaunchSpec> starts() const;

    Result<std::uint32_t> startDetached(const LaunchSpec& spec) override;

private:
    mutable std::mutex m_mutex;
    std::uint32_t m_nextPid;
    std::optional<Error> m_error;
    std::vector<LaunchSpec> m_starts;
};

}  // namespace zaruza::platform::testing
