#pragma once

// The window system of a Linux desktop as this program sees it: Windows' top-level windows
// and their classes have no counterpart, so there is no foreground window and no window
// list, and closing is refused like every other act on the real machine.

#include "platform/windows_ui.h"

namespace zaruza::platform {

class HostWindowSystem : public WindowSystem {
public:
    std::optional<WindowId> foregroundWindow() override;
    Result<WindowOwner> owner(WindowId window) override;
    Result<std::vector<WindowId>> topLevelWindows() override;
    Result<bool> isVisible(WindowId window) override;
    Result<std::string> className(WindowId window) override;
    Status postClose(WindowId window) override;
};

}  // namespace zaruza::platform
