#pragma once

// The simulated machine: a host folder (ZARUZA_SIM_ROOT) that holds drive C:, the registry
// file, the window list, the GPU and Security Center answers, the tool stand-ins and the
// logs of what the program asked of the desktop. Only a folder that carries the marker file
// counts, so pointing the variable at "/" or at a home folder by mistake never makes the
// whole machine fair game for deleting and ending.

#include "platform/result.h"

#include <string>

namespace zaruza::platform {

class SimMachine {
public:
    static constexpr const char* kMarker = ".zaruza-sim-machine";

    // The layout of an already checked root (absolute, no trailing "/").
    explicit SimMachine(std::string root) : m_root(std::move(root)) {}

    // Absolute, resolved path of a folder that is a simulated machine; an error saying why
    // not otherwise ("/" and folders without the marker are refused).
    static Result<std::string> checkRoot(const std::string& folder);
    // Creates the folder layout and the marker; returns the resolved root.
    static Result<std::string> initialise(const std::string& folder);

    const std::string& root() const { return m_root; }
    std::string driveFolder(char letter) const;  // <root>/C
    std::string binFolder() const { return m_root + "/bin"; }
    std::string logsFolder() const { return m_root + "/logs"; }
    std::string registryFile() const { return m_root + "/registry.json"; }
    std::string windowsFile() const { return m_root + "/windows.json"; }
    std::string gpuFile() const { return m_root + "/gpu.json"; }
    std::string securityFile() const { return m_root + "/security.json"; }
    std::string shellFile() const { return m_root + "/shell.json"; }
    std::string windowCloseLog() const { return logsFolder() + "/window-closes.log"; }
    std::string openedUriLog() const { return logsFolder() + "/opened-uris.log"; }

private:
    std::string m_root;
};

}  // namespace zaruza::platform
