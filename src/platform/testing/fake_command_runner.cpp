/*
 * Answers command runs from a table of scripted rules instead of starting programs. on() and
 * onAnyOther() fill the table, run() records the request and picks a handler, and calls() and
 * lastArgs() show what was asked for. Rules, fallback and recorded calls share one mutex, which is
 * released before the handler runs.
 */
#include "platform/testing/fake_command_runner.h"

namespace zaruza::platform::testing {

// Wraps the fixed outcome in a handler that returns a copy at each run. The explicit Handler
// selects the other overload, which takes the lock; the mutex is not recursive, so it must not be
// held here.
void FakeCommandRunner::on(std::vector<std::string> programAndArgs, Result<CommandRun> outcome)
{
    on(std::move(programAndArgs), Handler([outcome](const CommandSpec&) { return outcome; }));
}

void FakeCommandRunner::on(std::vector<std::string> programAndArgs, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // A later rule for the same prefix replaces the earlier one.
    for (auto& r : m_rules) {
        if (r.prefix == programAndArgs) {
            r.handler = std::move(handler);
            return;
        }
    }
    m_rules.push_back({std::move(programAndArgs), std::move(handler)});
}

CommandRun FakeCommandRunner::output(std::string out, std::string err, std::uint32_t exitCode)
{
    return CommandRun{exitCode, std::move(out), std::move(err)};
}

std::vector<CommandSpec> FakeCommandRunner::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<std::string> FakeCommandRunner::lastArgs() const
{
    std::lock_guard lock(m_mutex);
    if (m_calls.empty())
        return {};
    std::vector<std::string> out{m_calls.back().program};
    out.insert(out.end(), m_calls.back().args.begin(), m_calls.back().args.end());
    return out;
}

void FakeCommandRunner::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void FakeCommandRunner::onAnyOther(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(handler);
}

Result<CommandRun> FakeCommandRunner::run(const CommandSpec& spec)
{
    // A copy, so that it stays usable after the lock is released even if on() replaces the rule
    // meanwhile.
    Handler chosen;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before matching, so a run that ends as "not found" appears in calls() too.
        m_calls.push_back(spec);
        std::vector<std::string> full{spec.program};
        full.insert(full.end(), spec.args.begin(), spec.args.end());
        std::size_t bestLength = 0;
        for (const auto& r : m_rules) {
            // An empty prefix would match everything and is skipped. The size test also keeps
            // std::equal from reading past the end of full. With rules [git] and [git, status], a
            // run of "git status -s" picks the second in whichever order they were added.
            if (r.prefix.empty() || r.prefix.size() > full.size() || r.prefix.size() < bestLength)
                continue;
            if (std::equal(r.prefix.begin(), r.prefix.end(), full.begin()) && r.prefix.size() >= bestLength) {
                bestLength = r.prefix.size();
                chosen = r.handler;
            }
        }
        // Also reached when the matching rule holds an empty handler.
        if (!chosen)
            chosen = m_fallback;
    }
    if (!chosen)
        return Error::notFound("the program " + spec.program + " was not found", 2);
    auto outcome = chosen(spec);  // outside the lock: a handler may block or call back
    if (outcome && spec.discardStderr)
        outcome.value().err.clear();
    return outcome;
}

}  // namespace zaruza::platform::testing
