/*
 * Declares an in-memory Environment: the setters fill it and the overridden getters answer from
 * it, without consulting the real process.
 */
#pragma once

#include "platform/environment.h"

#include <mutex>
#include <vector>

namespace zaruza::platform::testing {

// Variables compared ignoring case, as on Windows; a current folder and a home folder.
class FakeEnvironment : public Environment {
public:
    void set(const std::string& name, std::string value);
    void unset(const std::string& name);
    void setCurrentDirectory(std::string path);
    void setHomeFolder(std::optional<std::string> path);

    std::optional<std::string> get(const std::string& name) const override;
    std::string currentDirectory() const override;
    std::optional<std::string> homeFolder() const override;

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex m_mutex;
    // Names are unique ignoring case as long as entries are added through set(). The list starts
    // empty, even though both folders below have a value.
    std::vector<std::pair<std::string, std::string>> m_vars;
    std::string m_cwd = "C:\\Users\\tester";
    std::optional<std::string> m_home = std::string("C:\\Users\\tester");
};

}  // namespace zaruza::platform::testing
