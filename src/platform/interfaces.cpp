// Out-of-line destructors anchor each interface's vtable in this library.
#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/stats.h"

#include <cerrno>
#include <cmath>

namespace zaruza::platform {

ProcessHandle::~ProcessHandle() = default;
ProcessTable::~ProcessTable() = default;
SystemStats::~SystemStats() = default;
CommandRunner::~CommandRunner() = default;
FileSystem::~FileSystem() = default;
Environment::~Environment() = default;
Clock::~Clock() = default;

// A limit of whole mebibytes is worded in MiB: 16777216 gives "16 MiB", while 1500000 stays
// "1500000 bytes".
Error outputTooLargeError(const std::string& program, std::size_t maxBytes)
{
    std::string limit = std::to_string(maxBytes) + " bytes";
    if (maxBytes >= 1024 * 1024 && maxBytes % (1024 * 1024) == 0)
        limit = std::to_string(maxBytes / (1024 * 1024)) + " MiB";
    return Error::osError("the output of " + program + " was too large (more than " + limit + "); it was ended", EFBIG);
}

// What a backend that does not override this answers: an error, so that a caller cannot take the
// unresolved path for a resolved one.
Result<std::string> FileSystem::resolvedPath(const std::string& path) const
{
    return Error::unavailable("cannot resolve the links of " + path);
}

// Callers have three outcomes to keep apart: true for the listed process, false for a different
// one or one whose start time cannot be read, and an error when the question cannot be settled.
Result<bool> isListedProcess(const ProcessTable& table, const ProcessHandle& handle,
                             const std::optional<double>& listedCreateTime, const std::string& listedName)
{
    // Without a creation time in the listing, a later process that got the pid cannot be told
    // from the one listed.
    if (!listedCreateTime)
        return Error::unavailable("the start time of process " + std::to_string(handle.pid())
                                  + " is unknown, so it is left alone");
    // Start times are doubles, so they match within a microsecond: 100.0000005 passes for 100.0,
    // 100.00001 does not.
    const auto created = handle.createTime();
    if (!created || std::abs(*created - *listedCreateTime) > 1e-6)
        return false;
    // The name is looked up by pid, not through the handle, and must match to the letter, case
    // included.
    auto live = table.processName(handle.pid());
    if (!live)
        return live.error();
    return *live == listedName;
}

namespace priority {
// Tests equality with each named class, so a number lying between two of them is refused.
bool isValidClass(std::uint32_t v)
{
    return v == Idle || v == BelowNormal || v == Normal || v == AboveNormal || v == High || v == Realtime;
}
}  // namespace priority

}  // namespace zaruza::platform
