/*
 * Holds variables as name and value pairs searched from the front, next to a current and a home
 * folder. Each method locks the one mutex, and the getters return copies. The folders are separate
 * from the variables: setting a variable never changes what homeFolder() returns.
 */
#include "platform/testing/fake_environment.h"

#include "platform/winpath.h"

#include <algorithm>

namespace zaruza::platform::testing {

// Keeps at most one entry per name. Setting "Path" and then "PATH" changes the value but leaves
// the first spelling.
void FakeEnvironment::set(const std::string& name, std::string value)
{
    std::lock_guard lock(m_mutex);
    for (auto& [k, v] : m_vars) {
        if (winpath::equalsIgnoreCase(k, name)) {
            v = std::move(value);
            return;
        }
    }
    m_vars.emplace_back(name, std::move(value));
}

void FakeEnvironment::unset(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_vars, [&](const auto& kv) { return winpath::equalsIgnoreCase(kv.first, name); });
}

void FakeEnvironment::setCurrentDirectory(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_cwd = std::move(path);
}

void FakeEnvironment::setHomeFolder(std::optional<std::string> path)
{
    std::lock_guard lock(m_mutex);
    m_home = std::move(path);
}

// A variable set to an empty string comes back as an empty string, distinct from nullopt for an
// unset one.
std::optional<std::string> FakeEnvironment::get(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [k, v] : m_vars)
        if (winpath::equalsIgnoreCase(k, name))
            return v;
    return std::nullopt;
}

std::string FakeEnvironment::currentDirectory() const
{
    std::lock_guard lock(m_mutex);
    return m_cwd;
}

std::optional<std::string> FakeEnvironment::homeFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_home;
}

}  // namespace zaruza::platform::testing
