#pragma once

// Starts programs detached on Linux: Windows paths are mapped to host paths through the
// drive map, a bare name is found only in the given folders (never the current folder),
// and the new process gets its own session for a new process group.

#include "platform/act_scope.h"
#include "platform/launcher.h"
#include "platform/path_map.h"

#include <optional>
#include <vector>

namespace zaruza::platform {

class PosixLauncher : public ProgramLauncher {
public:
    // With `confinedTo` (a simulated machine) a program given by its path runs only when its
    // executable, links resolved, lies in that scope, as the process table acts only on such
    // processes; a bare name is found in `searchDirs` as ever.
    PosixLauncher(PathMap drives, std::vector<std::string> searchDirs, std::optional<ActScope> confinedTo = {});
    Result<std::uint32_t> startDetached(const LaunchSpec& spec) override;

private:
    PathMap m_drives;
    std::vector<std::string> m_searchDirs;
    std::optional<ActScope> m_confinedTo;
};

}  // namespace zaruza::platform
