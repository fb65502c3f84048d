#pragma once

#include "platform/environment.h"
#include "platform/path_map.h"

#include <string>
#include <utility>
#include <vector>

namespace zaruza::platform {

// The process environment, copied once at construction so that lookups never race with a
// change of the real environment; names compare without regard to letter case.
class HostEnvironment : public Environment {
public:
    explicit HostEnvironment(PathMap paths);
    // For tests: the given variables instead of the process environment.
    HostEnvironment(PathMap paths, std::vector<std::pair<std::string, std::string>> variables);

    std::optional<std::string> get(const std::string& name) const override;
    std::string currentDirectory() const override;
    std::optional<std::string> homeFolder() const override;

private:
    PathMap m_paths;
    std::vector<std::pair<std::string, std::string>> m_vars;
};

}  // namespace zaruza::platform
