#pragma once

// Command outputs scripted per argument list. A handler is chosen by the longest
// registered prefix of [program, args...]; a run nothing matches goes to the handler given
// to onAnyOther(), or is "not found" when there is none.

#include "platform/commands.h"

#include <functional>
#include <mutex>
#include <vector>

namespace zaruza::platform::testing {

class FakeCommandRunner : public CommandRunner {
public:
    using Handler = std::function<Result<CommandRun>(const CommandSpec&)>;

    void on(std::vector<std::string> programAndArgs, Result<CommandRun> outcome);
    void on(std::vector<std::string> programAndArgs, Handler handler);
    void onAnyOther(Handler handler);  // an empty handler removes it

    static CommandRun output(std::string out, std::string err = {}, std::uint32_t exitCode = 0);

    std::vector<CommandSpec> calls() const;
    // [program, args...] of the last run; empty when none.
    std::vector<std::string> lastArgs() const;
    void clearCalls();

    Result<CommandRun> run(const CommandSpec& spec) override;

private:
    struct Rule {
        std::vector<std::string> prefix;
        Handler handler;
    };
    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    Handler m_fallback;
    std::vector<CommandSpec> m_calls;
};

}  // namespace zaruza::platform::testing
