/*
 * Answers health queries from a table of scripted replies by provider and logs which providers
 * were asked.
 */
#include "platform/testing/fake_security.h"

namespace zaruza::platform::testing {

void FakeSecurityCenter::setAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_available = available;
}

void FakeSecurityCenter::answer(std::uint32_t provider, std::uint32_t status, std::optional<std::uint32_t> health)
{
    std::lock_guard lock(m_mutex);
    // A later answer for the same provider replaces the earlier one.
    m_answers[provider] = {status, health};
}

std::vector<std::uint32_t> FakeSecurityCenter::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool FakeSecurityCenter::available()
{
    std::lock_guard lock(m_mutex);
    return m_available;
}

std::uint32_t FakeSecurityCenter::providerHealth(std::uint32_t provider, std::uint32_t& health)
{
    std::lock_guard lock(m_mutex);
    // Logged even when the center is unavailable or the provider has no answer.
    m_calls.push_back(provider);
    auto it = m_answers.find(provider);
    if (!m_available || it == m_answers.end())
        return kStatusNotImplemented;
    // Without a scripted health the caller's variable keeps its old value, whatever status is
    // returned.
    if (it->second.second)
        health = *it->second.second;
    return it->second.first;
}

}  // namespace zaruza::platform::testing
