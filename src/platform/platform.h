#pragma once

// The set of platform facilities the program uses, one interface per facility. The program
// installs one Platform at start (makeDefaultPlatform); tests install fakes through
// ScopedPlatform. Objects that work on other threads capture current() when they are built,
// so a thread that outlives a test never reaches a destroyed fake.

#include <memory>
#include <string>

namespace zaruza::platform {

// First half: processes.h, stats.h, commands.h, filesystem.h, environment.h, clock.h.
class ProcessTable;
class SystemStats;
class CommandRunner;
class FileSystem;
class Environment;
class Clock;
// Second half: registry.h, windows_ui.h, shell.h, launcher.h, gpu.h, security.h.
class Registry;
class WindowSystem;
class Shell;
class ProgramLauncher;
class PerfCounters;
class GpuVendorLibrary;
class SecurityCenter;

struct Platform {
    std::shared_ptr<ProcessTable> processes;
    std::shared_ptr<SystemStats> stats;
    std::shared_ptr<PerfCounters> perf;
    std::shared_ptr<GpuVendorLibrary> gpuLibrary;
    std::shared_ptr<SecurityCenter> security;
    std::shared_ptr<WindowSystem> windows;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<ProgramLauncher> launcher;
    std::shared_ptr<CommandRunner> commands;
    std::shared_ptr<Registry> registry;
    std::shared_ptr<FileSystem> files;
    std::shared_ptr<Environment> env;
    std::shared_ptr<Clock> clock;
};

// Which machine the backends act on.
//  Host: reads are real; every destructive act (deleting, ending, re-prioritising, trimming,
//        closing windows, running the Windows tools) is refused as access denied.
//  Simulated: drives, registry, tools and window list live under simRoot (a host folder),
//        and destructive acts are allowed only inside it.
struct BackendMode {
    enum class Kind { Host, Simulated };
    Kind kind = Kind::Host;
    std::string simRoot;  // absolute host path; empty in host mode

    bool simulated() const { return kind == Kind::Simulated; }
    // Host unless ZARUZA_SIM_ROOT names a folder.
    static BackendMode fromProcessEnvironment();
};

// The installed platform. Before anything was installed, the default platform is built and
// installed on first use. Safe to call from any thread.
std::shared_ptr<const Platform> current();
void install(std::shared_ptr<const Platform> platform);

// The backends for this machine in the mode ZARUZA_SIM_ROOT selects.
std::shared_ptr<const Platform> makeDefaultPlatform();
std::shared_ptr<const Platform> makePlatform(const BackendMode& mode);

// Installs a platform for the lifetime of the object and puts the previous one back.
class ScopedPlatform {
public:
    explicit ScopedPlatform(std::shared_ptr<const Platform> platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    std::shared_ptr<const Platform> m_previous;
};

}  // namespace zaruza::platform
