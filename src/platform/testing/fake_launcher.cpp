/*
 * Logs each start request under a mutex and answers it with the next pid or the scripted error.
 */
#include "platform/testing/fake_launcher.h"

namespace zaruza::platform::testing {

void FakeLauncher::failStarts(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_error = std::move(error);
}

std::vector<LaunchSpec> FakeLauncher::starts() const
{
    std::lock_guard lock(m_mutex);
    return m_starts;
}

Result<std::uint32_t> FakeLauncher::startDetached(const LaunchSpec& spec)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the error check, so failed starts are listed too; they use up no pid.
    m_starts.push_back(spec);
    if (m_error)
        return *m_error;
    return m_nextPid++;
}

}  // namespace zaruza::platform::testing
