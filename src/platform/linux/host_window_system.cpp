/*
 * Answers window queries with fixed results and asks the system nothing: listing succeeds with an
 * empty list, while owner, visibility and class name fail as not found.
 */
#include "platform/linux/host_window_system.h"

namespace zaruza::platform {

namespace {
Error noSuchWindow() { return Error::notFound("no such window", 1400); }
}  // namespace

std::optional<WindowId> HostWindowSystem::foregroundWindow() { return std::nullopt; }

Result<WindowOwner> HostWindowSystem::owner(WindowId) { return noSuchWindow(); }

Result<std::vector<WindowId>> HostWindowSystem::topLevelWindows() { return std::vector<WindowId>{}; }

Result<bool> HostWindowSystem::isVisible(WindowId) { return noSuchWindow(); }

Result<std::string> HostWindowSystem::className(WindowId) { return noSuchWindow(); }

Status HostWindowSystem::postClose(WindowId)
{
    // The id is not looked at, so an unknown window is refused as well rather than reported as not
    // found.
    return Error::accessDenied("closing windows is not allowed on this machine", 5);
}

}  // namespace zaruza::platform
