#pragma once

// A scripted desktop: windows with owner, class and visibility, a foreground window,
// per-window failures, and the list of windows asked to close.

#include "platform/windows_ui.h"

#include <mutex>
#include <set>

namespace zaruza::platform::testing {

class FakeWindowSystem : public WindowSystem {
public:
    struct Window {
        WindowId id = 0;
        std::uint32_t thread = 0;
        std::uint32_t pid = 0;
        std::string className;
        bool visible = true;
    };

    void addWindow(Window window);
    void setForeground(std::optional<WindowId> window);
    // Every question about this window fails (as for a window that vanished meanwhile).
    void failWindow(WindowId window);
    void failEnumeration(std::optional<Error> error);

    std::vector<WindowId> closeRequests() const;
    int ownerQueries() const;

    std::optional<WindowId> foregroundWindow() override;
    Result<WindowOwner> owner(WindowId window) override;
    Result<std::vector<WindowId>> topLevelWindows() override;
    Result<bool> isVisible(WindowId window) override;
    Result<std::string> className(WindowId window) override;
    Status postClose(WindowId window) override;

private:
    Result<Window> find(WindowId id) const;

    mutable std::mutex m_mutex;
    std::vector<Window> m_windows;
    std::optional<WindowId> m_foreground;
    std::set<WindowId> m_failing;
    std::optional<Error> m_enumError;
    std::vector<WindowId> m_closes;
    int m_ownerQueries = 0;
};

}  // namespace zaruza::platform::testing
