#pragma once

#include <optional>
#include <string>

namespace zaruza::platform {

class Environment {
public:
    virtual ~Environment();
    // Variable names compare without regard to letter case, as on Windows.
    virtual std::optional<std::string> get(const std::string& name) const = 0;
    virtual std::string currentDirectory() const = 0;  // Windows form
    virtual std::optional<std::string> homeFolder() const = 0;  // Windows form
};

}  // namespace zaruza::platform
