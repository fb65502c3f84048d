#pragma once

// Reading an open file descriptor to its end, shared by the host file system, the process
// table and the simulated machine's state files.

#include <cstddef>
#include <string>

namespace zaruza::platform {

// readToEnd's result for more than `maxBytes`.
inline constexpr int kReadTooLarge = -1;

struct ReadOptions {
    std::size_t maxBytes = static_cast<std::size_t>(-1);
    std::size_t chunk = 65536;  // bytes asked for per read, at most 65536
    bool shortReadEnds = false;  // a read returning less than `chunk` is taken as the end
};

// Replaces `out` with what `fd` holds from its current position, retrying interrupted reads.
// Returns 0, the errno of a failed read, or kReadTooLarge. The descriptor stays open.
int readToEnd(int fd, std::string& out, const ReadOptions& options = {});

}  // namespace zaruza::platform
