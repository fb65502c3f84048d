/*
 * Decides whether a host path lies strictly below one canonical root; with no root set, each test
 * refuses. under sets the root, allowsCanonicalPath compares text only, and place resolves the
 * folder before using that comparison.
 */
#include "platform/act_scope.h"

#include <filesystem>
#include <system_error>

namespace zaruza::platform {

namespace fs = std::filesystem;

ActScope ActScope::under(const std::string& hostRoot)
{
    ActScope scope;
    std::error_code ec;
    auto canonical = fs::canonical(hostRoot, ec);
    if (ec)
        return scope;  // a root that does not exist allows nothing
    std::string root = canonical.string();
    if (root == "/")
        return scope;  // the whole machine is never a scope
    scope.m_root = root;
    return scope;
}

bool ActScope::allowsCanonicalPath(const std::string& hostPath) const
{
    if (!m_root)
        return false;
    const std::string& root = *m_root;
    // With root /srv/sim, /srv/sim itself is too short, and /srv/sim2/a fails because the
    // character after the root is not a slash.
    return hostPath.size() > root.size() + 1 && hostPath.compare(0, root.size(), root) == 0
        && hostPath[root.size()] == '/';
}

std::optional<ActScope::Placement> ActScope::place(const std::string& hostPath) const
{
    if (!m_root || hostPath.empty() || hostPath[0] != '/' || hostPath.find('\0') != std::string::npos)
        return std::nullopt;
    const fs::path p = fs::path(hostPath).lexically_normal();
    // A trailing slash leaves an empty name, so /srv/sim/a/ is refused.
    const auto name = p.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    std::error_code ec;
    // The last name stays unresolved: a link is placed as itself, not as its target.
    const auto parent = fs::canonical(p.parent_path(), ec);
    if (ec || !allowsCanonicalPath((parent / name).string()))
        return std::nullopt;
    return Placement{parent.string(), name};
}

bool ActScope::allowsPath(const std::string& hostPath) const { return place(hostPath).has_value(); }

}  // namespace zaruza::platform
