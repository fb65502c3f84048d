#pragma once

// What the timed benches share: medians of interleaved rounds, whole-process runs started
// the way the program starts its children, and the printed report whose exit status says
// whether every target was met.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double elapsed_ms(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `rounds` timings of each side, the side that goes first turning from round to round, so
// that a machine that speeds up or slows down meanwhile weighs on every side alike.
// `prepare` runs before each timing, outside it. Gives each side's median, in order.
inline std::vector<double> interleaved_medians(int rounds, const std::vector<std::function<void()>>& sides,
                                               const std::function<void()>& prepare = {})
{
    std::vector<std::vector<double>> times(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            const std::size_t side = (std::size_t(round) + turn) % sides.size();
            if (prepare)
                prepare();
            times[side].push_back(elapsed_ms(sides[side]));
        }
    }
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(median(std::move(t)));
    return medians;
}

inline std::pair<double, double> interleaved_medians(int rounds, const std::function<void()>& ours,
                                                     const std::function<void()>& baseline,
                                                     const std::function<void()>& prepare = {})
{
    const std::vector<double> m =
        interleaved_medians(rounds, std::vector<std::function<void()>>{ours, baseline}, prepare);
    return {m[0], m[1]};
}

// One whole run of `program` (a path, or a name looked up on PATH) with `args`, started with
// posix_spawn as the program's command runner starts its children: standard input from the
// null device, output to the null device, the environment plus `extra_env` ("NAME=value",
// replacing a variable of that name). Wall time in milliseconds; negative when the program
// cannot be started or does not exit with status 0.
inline double run_process_ms(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& extra_env = {})
{
    std::vector<std::string> env_text = extra_env;
    for (char** e = environ; *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        const std::size_t name_length = equals ? std::size_t(equals - *e) + 1 : std::strlen(*e);
        const bool replaced = std::any_of(extra_env.begin(), extra_env.end(), [&](const std::string& extra) {
            return extra.compare(0, name_length, *e, name_length) == 0;
        });
        if (!replaced)
            env_text.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_text{program};
    arg_text.insert(arg_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : arg_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = 0;
    bool started = false;
    const double ms = elapsed_ms([&] {
        const int spawned = program.find('/') == std::string::npos
            ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
            : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        started = spawned == 0;
        while (started && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    posix_spawn_file_actions_destroy(&actions);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1.0;
}

// One compared figure. The ratio is ours / baseline, which must stay at or below `target`;
// with `baseline_over_ours` it is baseline / ours, which must reach `target`.
struct Check {
    std::string what;
    double ours = 0.0;
    double baseline = 0.0;
    double target = 0.0;
    bool baseline_over_ours = false;
    bool counted = true;  // a figure shown for information only does not decide the exit status
};

// Prints every check; 0 when each counted one meets its target, 1 otherwise.
inline int report(const std::vector<Check>& checks)
{
    bool ok = true;
    for (const Check& c : checks) {
        const double ratio = c.baseline_over_ours ? c.baseline / c.ours : c.ours / c.baseline;
        const bool met = c.baseline_over_ours ? ratio >= c.target : ratio <= c.target;
        if (c.counted)
            ok = ok && met;
        std::printf("%-44s %9.3f ms vs %9.3f ms  %s %.2f (target %s %.2f) %s\n", c.what.c_str(), c.ours, c.baseline,
                    c.baseline_over_ours ? "baseline/ours" : "ours/baseline", ratio,
                    c.baseline_over_ours ? ">=" : "<=", c.target,
                    met             ? "ok"
                        : c.counted ? "MISSED"
                                    : "missed (not counted)");
    }
    return ok ? 0 : 1;
}

}  // namespace bench
