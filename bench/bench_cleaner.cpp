// Speed of the Cleaner's emptying and measuring on a simulated machine against the system's
// own tools in the same run: a clean against `rm -r`, a scan against `du -sb`.
//
// Each round builds two trees the same way (the same layout and sizes, neither copied from
// the other): one as the machine's Temp folder, one for the comparator. Half of the files lie
// in one flat folder, as a browser keeps its cache, the rest in nested folders of 100, as
// installers leave them in Temp; sizes are 0 to 64 KiB, written out up to 100,000 files and
// sparse above, so the disk suffices. Both trees are synced before anything is timed, and the
// two sides take turns going first. Both run as whole processes: ours is this program started
// again to do the one operation. Medians over the rounds; a ratio is the comparator's time
// over ours.
//
// Targets: clean ratio >= 0.9 at every size, and ours growing with the files by at most 1.1
// times what rm's does; scan ratio >= 1.0 and peak memory (of a process doing nothing but the
// scan, on both sides) <= 1.2 times du's, at the largest size. Prints every figure; exits 1
// when a target is missed. Peak memory needs GNU time (/usr/bin/time).
//
//   bench_cleaner [--rounds N] [--files 10000,100000,1000000]
//   bench_cleaner --scan-child ROOT | --clean-child ROOT     (one operation on a machine, to profile)

#include "cleaner/cleaner_worker.h"
#include "platform/act_scope.h"
#include "platform/linux/linux_file_system.h"
#include "platform/path_map.h"
#include "platform/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/testing/fake_environment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

using namespace zaruza;
using namespace zaruza::platform;
namespace fs = std::filesystem;

namespace {

constexpr double kCleanTarget = 0.9;
constexpr double kGrowthTarget = 1.1;
constexpr double kScanTarget = 1.0;
constexpr double kMemoryTarget = 1.2;
const QString TARGET = QStringLiteral("C:\\Users\\player\\AppData\\Local\\Temp");

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs both sides of a round, each side first in every other round.
template <class Ours, class Theirs>
void in_turns(int round, const Ours& ours, const Theirs& theirs)
{
    if (round % 2 == 0) {
        ours();
        theirs();
    } else {
        theirs();
        ours();
    }
}

struct Child {
    double seconds = -1;
    bool ok = false;
};

// Runs a program (found on PATH) with its output discarded, and takes its wall time.
Child spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Child out;
    pid_t pid = 0;
    const double start = now();
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return out;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return out;
    out.seconds = now() - start;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// Peak memory of a program in MiB, 0 when it cannot be taken. A child's peak counts the
// memory of the process it was started from, so the measuring is left to a small launcher
// (GNU time) rather than to this large process.
double peak_mib(const std::vector<std::string>& args, const std::string& report)
{
    std::vector<std::string> launched{"/usr/bin/time", "-f", "%M", "-o", report};
    launched.insert(launched.end(), args.begin(), args.end());
    if (!spawn(launched).ok)
        return 0;
    std::ifstream in(report);
    double kib = 0;
    in >> kib;
    return kib / 1024.0;
}

// The sizes and places of the files, the same for every tree of a size.
class TreeMaker {
public:
    explicit TreeMaker(long files) : m_files(files) {}

    bool make(const std::string& top) const
    {
        const bool sparse = m_files > 100000;
        static const std::vector<char> block(65536, 'x');
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        const long flat = m_files / 2;
        const std::string cache = top + "/cache/Cache_Data";
        std::error_code ec;
        fs::create_directories(cache, ec);
        if (ec)
            return false;
        const int cache_fd = ::open(cache.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int leaf_fd = -1;
        bool ok = cache_fd >= 0;
        for (long i = 0; ok && i < m_files; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const auto size = static_cast<std::size_t>(state % 65537);
            int dir = cache_fd;
            std::string name = "f_" + std::to_string(i);
            if (i >= flat) {
                const long k = i - flat;
                if (k % 100 == 0) {
                    const std::string leaf =
                        top + "/d" + std::to_string(k / 1000) + "/s" + std::to_string(k / 100 % 10);
                    fs::create_directories(leaf, ec);
                    if (leaf_fd >= 0)
                        ::close(leaf_fd);
                    leaf_fd = ::open(leaf.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                }
                dir = leaf_fd;
                name += ".tmp";
            }
            const int fd = ::openat(dir, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            ok = fd >= 0
                && (sparse ? ::ftruncate(fd, static_cast<off_t>(size)) == 0
                           : ::write(fd, block.data(), size) == static_cast<ssize_t>(size));
            if (fd >= 0)
                ::close(fd);
        }
        if (leaf_fd >= 0)
            ::close(leaf_fd);
        if (cache_fd >= 0)
            ::close(cache_fd);
        return ok;
    }

private:
    long m_files;
};

std::shared_ptr<Platform> machine_platform(const std::string& root)
{
    auto platform = std::make_shared<Platform>();
    auto env = std::make_shared<testing::FakeEnvironment>();
    env->set("LOCALAPPDATA", "C:\\Users\\player\\AppData\\Local");
    env->set("WINDIR", "C:\\Windows");
    env->setHomeFolder(std::string("C:\\Users\\player"));
    platform->env = env;
    platform->files = std::make_shared<LinuxFileSystem>(PathMap::simulated(root), ActScope::under(root));
    return platform;
}

// The scan alone, as the process whose peak memory is taken (and one to profile); the clean
// alone, to profile.
int scan_child(const std::string& root)
{
    ScopedPlatform scope(machine_platform(root));
    return CleanerWorker::stats(TARGET).files >= 0 ? 0 : 1;
}

int clean_child(const std::string& root)
{
    ScopedPlatform scope(machine_platform(root));
    CleanerWorker worker(QStringLiteral("soft"), false, true, false, true);
    const CountTriple removed = worker.clean_dir(TARGET);
    std::printf("%lld files, %lld folders, %lld bytes\n", static_cast<long long>(removed.files),
                static_cast<long long>(removed.folders), static_cast<long long>(removed.bytes));
    return 0;
}

struct Verdict {
    bool ok = true;
    void check(bool met, const char* what)
    {
        std::printf("  %s: %s\n", what, met ? "met" : "MISSED");
        ok = ok && met;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--scan-child") == 0)
        return scan_child(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--clean-child") == 0)
        return clean_child(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 5;
    std::vector<long> sizes{10000, 100000, 1000000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--files") == 0) {
            sizes.clear();
            for (const char* p = argv[i + 1]; *p;) {
                char* end = nullptr;
                sizes.push_back(std::strtol(p, &end, 10));
                p = *end ? end + 1 : end;
            }
        }
    }
    std::sort(sizes.begin(), sizes.end());
    char pattern[] = "/tmp/zaruza-bench-cleaner-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const std::string dir = pattern;
    auto made = SimMachine::initialise(dir + "/machine");
    if (!made.ok())
        return 1;
    const std::string root = *made;
    const std::string ours_tree = root + "/C/Users/player/AppData/Local/Temp";
    const std::string theirs_tree = dir + "/comparator";
    ScopedPlatform scope(machine_platform(root));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    auto load = [] {
        std::ifstream f("/proc/loadavg");
        std::string text;
        std::getline(f, text);
        return text;
    };
    std::printf("load average at the start: %s\n", load().c_str());

    Verdict verdict;
    std::vector<double> ours_clean, rm_clean;
    for (const long files : sizes) {
        const TreeMaker maker(files);
        std::vector<double> ours, rm;
        for (int r = 0; r < rounds; ++r) {
            fs::remove_all(theirs_tree);
            if (!maker.make(ours_tree) || !maker.make(theirs_tree)) {
                std::fprintf(stderr, "cannot build the trees\n");
                return 1;
            }
            ::sync();
            in_turns(
                r,
                [&] {
                    ours.push_back(spawn({self, "--clean-child", root}).seconds);
                },
                [&] {
                    rm.push_back(spawn({"rm", "-r", theirs_tree}).seconds);
                });
            if (!fs::is_empty(ours_tree) || fs::exists(theirs_tree)) {
                std::fprintf(stderr, "a clean of %ld files left files behind\n", files);
                return 1;
            }
        }
        ours_clean.push_back(median(ours));
        rm_clean.push_back(median(rm));
        const double ratio = rm_clean.back() / ours_clean.back();
        std::printf("clean %ld files: ours %.3f s, rm -r %.3f s, ratio %.2f\n", files, ours_clean.back(),
                    rm_clean.back(), ratio);
        verdict.check(ratio >= kCleanTarget, "ratio >= 0.9");
    }
    for (std::size_t i = 1; i < sizes.size(); ++i) {
        const double ours = ours_clean[i] / ours_clean[i - 1];
        const double rm = rm_clean[i] / rm_clean[i - 1];
        // Above 100,000 files the data is sparse, which is quicker to free: a growth across
        // that line compares two kinds of tree, on both sides alike.
        const bool mixed = (sizes[i - 1] > 100000) != (sizes[i] > 100000);
        std::printf("clean growth %ld -> %ld files: ours %.2fx, rm -r %.2fx, ours/rm %.2f%s\n", sizes[i - 1], sizes[i],
                    ours, rm, ours / rm, mixed ? " (written files against sparse ones)" : "");
        verdict.check(ours <= kGrowthTarget * rm, "growth within 1.1 x rm's");
    }

    // The scan at the largest size, on one tree the rounds share.
    const long files = sizes.back();
    if (!TreeMaker(files).make(ours_tree))
        return 1;
    ::sync();
    if (const CountTriple measured = CleanerWorker::stats(TARGET); measured.files != files) {
        std::fprintf(stderr, "the scan counted %lld of %ld files\n", static_cast<long long>(measured.files), files);
        return 1;
    }
    spawn({"du", "-sb", ours_tree});  // both sides then find the tree's metadata cached
    std::vector<double> ours, du;
    double ours_peak = 0, du_peak = 0;
    for (int r = 0; r < rounds; ++r) {
        in_turns(
            r,
            [&] {
                ours.push_back(spawn({self, "--scan-child", root}).seconds);
            },
            [&] {
                du.push_back(spawn({"du", "-sb", ours_tree}).seconds);
            });
    }
    // Each side's peak, and for comparison the same program's on an empty Temp (ours holds
    // the libraries of a Qt program).
    auto empty = SimMachine::initialise(dir + "/empty");
    if (!empty.ok())
        return 1;
    const std::string empty_temp = *empty + "/C/Users/player/AppData/Local/Temp";
    fs::create_directories(empty_temp);
    double ours_base = 0, du_base = 0;
    for (int r = 0; r < 2; ++r) {
        ours_peak = std::max(ours_peak, peak_mib({self, "--scan-child", root}, dir + "/peak"));
        du_peak = std::max(du_peak, peak_mib({"du", "-sb", ours_tree}, dir + "/peak"));
        ours_base = std::max(ours_base, peak_mib({self, "--scan-child", *empty}, dir + "/peak"));
        du_base = std::max(du_base, peak_mib({"du", "-sb", empty_temp}, dir + "/peak"));
    }
    if (ours_peak <= 0 || du_peak <= 0)
        std::fprintf(stderr, "peak memory needs /usr/bin/time (GNU time)\n");
    const double scan_ratio = median(du) / median(ours);
    std::printf("scan %ld files: ours %.3f s, du -sb %.3f s, ratio %.2f\n", files, median(ours), median(du),
                scan_ratio);
    verdict.check(scan_ratio >= kScanTarget, "ratio >= 1.0");
    std::printf("scan peak memory: ours %.1f MiB, du -sb %.1f MiB, ours/du %.2f (on an empty Temp: ours %.1f MiB, "
                "du -sb %.1f MiB)\n",
                ours_peak, du_peak, ours_peak / du_peak, ours_base, du_base);
    verdict.check(ours_peak <= kMemoryTarget * du_peak, "peak memory <= 1.2 x du's");

    std::printf("load average at the end: %s\n", load().c_str());
    fs::remove_all(dir);
    return verdict.ok ? 0 : 1;
}
