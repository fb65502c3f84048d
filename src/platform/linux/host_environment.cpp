/*
 * Answers environment lookups from a list of name and value pairs filled at construction, and maps
 * the current directory and HOME from host paths through m_paths. The current directory is read
 * afresh on each call, unlike the variables. homeFolder builds on get, so its names match in any
 * letter case too.
 */
#include "platform/linux/host_environment.h"

#include "platform/winpath.h"

#include <unistd.h>

#include <climits>

extern char** environ;

namespace zaruza::platform {

HostEnvironment::HostEnvironment(PathMap paths) : m_paths(std::move(paths))
{
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        // The split is at the first '=': "A=b=c" gives "A" and "b=c". An entry without a name is
        // dropped.
        if (eq == std::string::npos || eq == 0)
            continue;
        m_vars.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
}

HostEnvironment::HostEnvironment(PathMap paths, std::vector<std::pair<std::string, std::string>> variables)
    : m_paths(std::move(paths)), m_vars(std::move(variables))
{
}

std::optional<std::string> HostEnvironment::get(const std::string& name) const
{
    if (name.empty())
        return std::nullopt;
    // An exact match wins over one that differs in case (Linux may hold both).
    for (const auto& [k, v] : m_vars)
        if (k == name)
            return v;
    for (const auto& [k, v] : m_vars)
        if (winpath::equalsIgnoreCase(k, name))
            return v;
    return std::nullopt;
}

std::string HostEnvironment::currentDirectory() const
{
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return {};
    return m_paths.fromHost(buf).value_or(std::string());
}

std::optional<std::string> HostEnvironment::homeFolder() const
{
    if (auto profile = get("USERPROFILE"); profile && !profile->empty())
        return profile;
    const auto drive = get("HOMEDRIVE");
    const auto path = get("HOMEPATH");
    // Joined without a separator: "C:" and "\Users\me" give "C:\Users\me".
    if (drive && path && !path->empty())
        return *drive + *path;
    // HOME holds a host path, so it has to be mapped, and the result is empty when no mapping
    // covers it.
    if (auto home = get("HOME"); home && !home->empty())
        return m_paths.fromHost(*home);
    return std::nullopt;
}

}  // namespace zaruza::platform
