/*
 * Counts the threads of a process whose name equals the given one, from the comm entry of each
 * task under /proc.
 */
#include "platform/testing/thread_names.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace zaruza::platform::testing {

int threadsNamed(const std::string& name, long pid)
{
    const std::filesystem::path tasks =
        std::filesystem::path("/proc") / (pid == 0 ? std::string("self") : std::to_string(pid)) / "task";
    std::error_code error;
    int count = 0;
    // If the folder cannot be opened, the error code yields an empty range and the count is 0. A
    // thread whose comm can no longer be read is skipped.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

}  // namespace zaruza::platform::testing
