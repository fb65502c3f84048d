// One "netsh" run through the Boost runner (spawn, both pipes read, decoding, composing the
// result) against a bare fork, exec and wait of the same stand-in, in the same run.
// Target: the runner takes at most 1.5 times as long as the bare run. Needs the stand-in
// tool (zaruza_fake_tool) beside this executable, which a build with the tests provides.

#include "boost/boost_actions.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace zaruza;
namespace fs = std::filesystem;

namespace {

// A temporary folder holding the stand-in under the name "netsh".
struct StandIn {
    fs::path folder;
    fs::path tool;

    StandIn()
    {
        char pattern[] = "/tmp/zaruza-bench-boost-XXXXXX";
        folder = ::mkdtemp(pattern) ? fs::path(pattern) : fs::path();
        const fs::path self = fs::read_symlink("/proc/self/exe");
        tool = folder / "netsh";
        fs::copy_file(self.parent_path() / "zaruza_fake_tool", tool, fs::copy_options::overwrite_existing);
        fs::permissions(tool, fs::perms::owner_all);
        ::setenv("ZARUZA_FAKE_TOOL_DIR", folder.c_str(), 1);
    }
    ~StandIn()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

StandIn& stand_in()
{
    static StandIn s;
    return s;
}

void BM_RunNetsh(benchmark::State& state)
{
    auto platform = std::make_shared<platform::Platform>();
    platform::PosixCommandRunner::Options options;
    options.searchPath = {stand_in().folder.string()};
    platform->commands = std::make_shared<platform::PosixCommandRunner>(options);
    platform::ScopedPlatform scope(platform);
    BoostActions actions;
    for (auto _ : state) {
        const CommandResult r = actions._run_netsh({"interface", "tcp", "show", "global"});
        if (r.failed())
            state.SkipWithError("the stand-in failed");
        benchmark::DoNotOptimize(r);
    }
}

void BM_BareForkExecWait(benchmark::State& state)
{
    const std::string tool = stand_in().tool.string();
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(tool.c_str(), "netsh", "interface", "tcp", "show", "global", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        benchmark::DoNotOptimize(status);
    }
}

}  // namespace

BENCHMARK(BM_BareForkExecWait)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunNetsh)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
