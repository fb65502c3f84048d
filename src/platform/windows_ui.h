#pragma once

// Top-level windows of the desktop session: the foreground window, the windows' owning
// thread and process, visibility, class name, and asking a window to close (WM_CLOSE).

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zaruza::platform {

using WindowId = std::uint64_t;  // the window handle as an integer; never 0

struct WindowOwner {
    std::uint32_t thread = 0;  // 0 when the system could not tell
    std::uint32_t pid = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem();

    // The window that has the focus, or none.
    virtual std::optional<WindowId> foregroundWindow() = 0;
    virtual Result<WindowOwner> owner(WindowId window) = 0;

    virtual Result<std::vector<WindowId>> topLevelWindows() = 0;
    virtual Result<bool> isVisible(WindowId window) = 0;
    virtual Result<std::string> className(WindowId window) = 0;

    // Posts a close request and returns at once; the window's owner decides what to do.
    virtual Status postClose(WindowId window) = 0;
};

}  // namespace zaruza::platform
