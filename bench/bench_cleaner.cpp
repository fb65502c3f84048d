// Speed of the Cleaner's folder walk and emptying on a simulated machine, against the
// system's own tools on the same tree in the same run: a scan against `du -sb`, a clean
// against `rm -r` of an identical copy. Prints each ratio (comparator time / our time);
// 0.8 or more is the target.
//
//   bench_cleaner [files]     (default 100000)

#include "cleaner/cleaner_worker.h"
#include "platform/act_scope.h"
#include "platform/linux/linux_file_system.h"
#include "platform/path_map.h"
#include "platform/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_environment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace zaruza;
using namespace zaruza::platform;
namespace fs = std::filesystem;

namespace {

double seconds_of(const auto& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int run(const std::string& command) { return std::system(command.c_str()); }

std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

int main(int argc, char** argv)
{
    const long files = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    char pattern[] = "/tmp/zaruza-bench-cleaner-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const std::string dir = pattern;
    auto machine = SimMachine::initialise(dir + "/machine");
    if (!machine.ok())
        return 1;
    const std::string root = *machine;
    const std::string temp = root + "/C/Users/player/AppData/Local/Temp";

    // 100 folders of 10 sub-folders, files spread over them, sizes up to 4 KiB.
    const std::string block(4096, 'x');
    for (long i = 0; i < files; ++i) {
        const std::string folder = temp + "/d" + std::to_string(i % 100) + "/s" + std::to_string((i / 100) % 10);
        if (i < 1000)
            fs::create_directories(folder);
        std::ofstream(folder + "/f" + std::to_string(i) + ".tmp", std::ios::binary).write(block.data(), i % 4096);
    }
    run("sync");

    auto platform = std::make_shared<Platform>();
    auto env = std::make_shared<testing::FakeEnvironment>();
    env->set("LOCALAPPDATA", "C:\\Users\\player\\AppData\\Local");
    env->setHomeFolder(std::string("C:\\Users\\player"));
    platform->env = env;
    platform->files = std::make_shared<LinuxFileSystem>(PathMap::simulated(root), ActScope::under(root));
    ScopedPlatform scope(platform);
    const QString target = QStringLiteral("C:\\Users\\player\\AppData\\Local\\Temp");

    // Warm both the same way, then time each.
    run("du -sb " + quoted(temp) + " > /dev/null");
    CountTriple measured;
    const double ours_scan = seconds_of([&] { measured = CleanerWorker::stats(target); });
    const double du = seconds_of([&] { run("du -sb " + quoted(temp) + " > /dev/null"); });

    const std::string copy = dir + "/copy";
    run("cp -a " + quoted(temp) + " " + quoted(copy));
    run("sync");
    const double rm = seconds_of([&] { run("rm -r " + quoted(copy)); });
    CleanerWorker worker(QStringLiteral("soft"), false, true, false, true);
    CountTriple removed;
    const double ours_clean = seconds_of([&] { removed = worker.clean_dir(target); });

    std::printf("files: %lld measured, %lld removed (%lld folders)\n", static_cast<long long>(measured.files),
                static_cast<long long>(removed.files), static_cast<long long>(removed.folders));
    std::printf("scan:  ours %.3f s, du -sb %.3f s, ratio %.2f\n", ours_scan, du, du / ours_scan);
    std::printf("clean: ours %.3f s, rm -r %.3f s, ratio %.2f\n", ours_clean, rm, rm / ours_clean);
    fs::remove_all(dir);
    return 0;
}
