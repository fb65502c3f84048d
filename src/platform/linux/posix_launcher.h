#pragma once

// Starts programs detached on Linux: Windows paths are mapped to host paths through the
// drive map, a bare name is found only in the given folders (never the current folder),
// and the new process gets its own session for a new process group.

#include "platform/launcher.h"
#include "platform/path_map.h"

#include <vector>

namespace zaruza::platform {

class PosixLauncher : public ProgramLauncher {
public:
    PosixLauncher(PathMap drives, std::vector<std::string> searchDirs);
    Result<std::uint32_t> startDetached(const LaunchSpec& spec) override;

private:
    PathMap m_drives;
    std::vector<std::string> m_searchDirs;
};

}  // namespace zaruza::platform
