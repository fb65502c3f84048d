#pragma once

// Windows of the simulated machine, read from a JSON file that the seeding script or a test
// writes (read again at every call, so it can change while the program runs):
//   {"foreground": 1001,
//    "windows": [{"id": 1001, "pid": 4242, "thread": 4243, "class": "CabinetWClass",
//                 "visible": true, "title": "Documents"}]}
// "thread" defaults to the pid, "visible" to true. A close request removes the window from
// the file and appends one JSON line {"window", "pid", "class", "title"} to the close log.

#include "platform/windows_ui.h"

#include <mutex>

namespace zaruza::platform {

class SimWindowSystem : public WindowSystem {
public:
    SimWindowSystem(std::string windowsFile, std::string closeLog);

    std::optional<WindowId> foregroundWindow() override;
    Result<WindowOwner> owner(WindowId window) override;
    Result<std::vector<WindowId>> topLevelWindows() override;
    Result<bool> isVisible(WindowId window) override;
    Result<std::string> className(WindowId window) override;
    Status postClose(WindowId window) override;

private:
    struct Window {
        WindowId id = 0;
        WindowOwner owner;
        std::string className, title;
        bool visible = true;
    };
    struct Desktop {
        std::optional<WindowId> foreground;
        std::vector<Window> windows;
    };
    Result<Desktop> read() const;
    Result<Window> find(WindowId id) const;

    std::string m_file, m_log;
    std::mutex m_mutex;  // one close at a time rewrites the file
};

}  // namespace zaruza::platform
