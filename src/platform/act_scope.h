#pragma once

// Where destructive acts (deleting, ending, re-prioritising, trimming) are allowed. In host
// mode nowhere; on a simulated machine only inside its root folder.

#include <optional>
#include <string>

namespace zaruza::platform {

class ActScope {
public:
    // Nothing is allowed.
    static ActScope nowhere() { return ActScope(); }
    // Host paths strictly below `hostRoot` are allowed (links resolved before the test).
    static ActScope under(const std::string& hostRoot);

    bool allowsAnything() const { return m_root.has_value(); }
    // An existing or not yet existing host path; its folder's links are resolved, so a link
    // inside the root that points outside does not widen the scope.
    bool allowsPath(const std::string& hostPath) const;
    // A path that is already canonical (an executable path the system reports).
    bool allowsCanonicalPath(const std::string& hostPath) const;

    // Where an allowed path lies: its folder with links resolved (the root itself or a
    // folder below it) and its own name. None when the path is not allowed.
    struct Placement {
        std::string folder;
        std::string name;
    };
    std::optional<Placement> place(const std::string& hostPath) const;
    // The canonical root; empty when nothing is allowed.
    std::string root() const { return m_root.value_or(std::string()); }

private:
    std::optional<std::string> m_root;  // canonical, no trailing "/"
};

}  // namespace zaruza::platform
