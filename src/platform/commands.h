#pragma once

// Running a command-line program to its end with captured output.

#include "platform/result.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zaruza::platform {

struct CommandSpec {
    std::string program;  // a bare name, looked up on the runner's search path only
    std::vector<std::string> args;  // passed one by one, never through a shell
    std::optional<std::chrono::milliseconds> timeout;  // none: wait without a limit
    bool discardStderr = false;  // standard error to the null device instead of a pipe
    bool hideWindow = true;  // no console window (meaningful on Windows only)
    // When set and it turns true, the child is ended as at a time-out (TimedOut), so that an
    // owner going away need not wait for the deadline.
    std::shared_ptr<const std::atomic<bool>> cancel{};
    // Most bytes kept of each captured stream; a child that writes more is ended with its
    // process group and the run fails with outputTooLargeError.
    std::size_t maxOutputBytes = kDefaultMaxOutputBytes;

    static constexpr std::size_t kDefaultMaxOutputBytes = 16 * 1024 * 1024;
};

struct CommandRun {
    std::uint32_t exitCode = 0;  // a child ended by a signal gives 128 + the signal
    std::string out;  // raw bytes
    std::string err;  // raw bytes; empty when discarded
};

// The error of a run whose output passed maxOutputBytes: OsError with code EFBIG.
Error outputTooLargeError(const std::string& program, std::size_t maxBytes);

class CommandRunner {
public:
    virtual ~CommandRunner();
    // NotFound: the program is not on the search path (not started). TimedOut: it was
    // ended at the deadline, output dropped. AccessDenied: refused. InvalidArgument: the
    // program name or an argument is malformed (a NUL in it, for one). OsError: start failed,
    // or the output was too large (outputTooLargeError: the child was ended, output dropped).
    // A non-zero exit code is a successful run.
    virtual Result<CommandRun> run(const CommandSpec& spec) = 0;
};

}  // namespace zaruza::platform
