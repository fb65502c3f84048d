#pragma once

// Starting a child that the program does not wait for, without leaving a zombie behind.

#include "platform/linux/start_signals.h"
#include "platform/result.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace zaruza::platform {

struct SpawnRequest {
    std::string hostProgram;  // absolute host path
    std::vector<std::string> argv;  // argv[0] included
    std::string hostWorkingDirectory;  // empty: the program's current folder
    bool newSession = false;
    bool quiet = false;  // standard output and error to the null device
    // Signals the program inherits as this process has them; every other one starts at its
    // default. A signal this process was started with ignored stays ignored.
    std::vector<int> keptIgnored = signalsIgnoredAtStart();
};

// Starts the program (standard input from the null device, no other descriptor inherited,
// signals at their default but those kept ignored) and returns its pid; exec failures come
// back as errors.
Result<pid_t> spawnChild(const SpawnRequest& request);

// Collects the child's exit status on a background thread once it ends.
void reapInBackground(pid_t pid);

// Absolute folders of a PATH-style list; empty and relative entries (which would mean the
// current folder) are left out.
std::vector<std::string> absoluteSearchDirs(const char* pathList);

// The first regular, executable file named `name` in the folders; empty when none.
std::string findExecutable(const std::string& name, const std::vector<std::string>& dirs);

}  // namespace zaruza::platform
