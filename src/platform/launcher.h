#pragma once

// Starting a program without waiting for it: the game, a relaunched background app, or the
// file manager showing a file.

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zaruza::platform {

struct LaunchSpec {
    std::string program;  // Windows path; or a bare name when searchPath is set
    std::vector<std::string> argv;  // argv[0] included; empty means { program }
    std::string workingDirectory;  // Windows path; empty keeps the program's own
    bool newProcessGroup = false;  // CREATE_NEW_PROCESS_GROUP; a new session on Linux
    bool searchPath = false;  // find a bare name on the program search path (never the
                              // current folder)
};

class ProgramLauncher {
public:
    virtual ~ProgramLauncher();
    // The new process's pid once it runs the program, or the system's error (NotFound for a
    // missing program or folder, AccessDenied, InvalidArgument, OsError).
    virtual Result<std::uint32_t> startDetached(const LaunchSpec& spec) = 0;
};

}  // namespace zaruza::platform
