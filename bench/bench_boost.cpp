// One "netsh" run through the Boost runner (spawn, both pipes read, decoding, composing the
// result) against a bare run of the same stand-in with the same arguments, started with
// posix_spawn as the runner starts it, output to the null device, and waited for; in
// interleaved rounds whose order alternates, medians compared.
// Target: the runner takes at most 1.5 times as long as the bare run. Prints the ratio and
// exits with 1 when it misses the target. Needs the stand-in tool (zaruza_fake_tool) beside
// this executable, which a build with the tests provides.

#include "boost/boost_actions.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/platform.h"

#include "bench_support.h"

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    auto platform = std::make_shared<platform::Platform>();
    platform::PosixCommandRunner::Options options;
    options.searchPath = {stand_in().folder.string()};
    platform->commands = std::make_shared<platform::PosixCommandRunner>(options);
    platform::ScopedPlatform scope(platform);
    BoostActions actions;

    bool failed = false;
    const std::string tool = stand_in().tool.string();
    const auto [runner, bare] = bench::interleaved_medians(
        rounds,
        [&] {
            failed = failed || actions._run_netsh({"interface", "tcp", "show", "global"}).failed();
        },
        [&] {
            failed = failed || bench::run_process_ms(tool, {"interface", "tcp", "show", "global"}) < 0;
        });
    if (failed) {
        std::fprintf(stderr, "the stand-in failed\n");
        return 1;
    }
    return bench::report({{"netsh run through the runner vs bare spawn", runner, bare, 1.5}});
}
