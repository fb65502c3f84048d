#pragma once

#include "platform/commands.h"
#include "platform/linux/start_signals.h"

#include <string>
#include <vector>

namespace zaruza::platform {

// Runs programs with posix_spawn: never through a shell, standard input from the null
// device, output captured through close-on-exec pipes, its own process group so that a
// time-out ends the program together with anything it started. Programs are looked up only
// in the folders of `searchPath` (absolute folders only; never the current folder).
class PosixCommandRunner : public CommandRunner {
public:
    struct Options {
        std::vector<std::string> searchPath;
        // "NAME=value" entries laid over the inherited environment of the child.
        std::vector<std::string> extraEnvironment;
        // Refuse every run as access denied (host mode: the Windows tools are not run).
        bool refuseAll = false;
        // Signals a child inherits as this process has them, rather than at their default: a
        // signal this process was started with ignored stays ignored in what it starts.
        std::vector<int> keptIgnored = signalsIgnoredAtStart();
    };

    explicit PosixCommandRunner(Options options);

    Result<CommandRun> run(const CommandSpec& spec) override;

    // The folders of a PATH-style text, keeping only absolute ones.
    static std::vector<std::string> splitSearchPath(const std::string& pathVariable);
    // Where `program` would be found, or none.
    std::optional<std::string> locate(const std::string& program) const;

private:
    Options m_options;
};

}  // namespace zaruza::platform
