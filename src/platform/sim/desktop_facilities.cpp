/*
 * Fills a Platform with either the host's facilities or simulated ones, depending on the mode.
 * Both modes use the same FileRegistry and PosixLauncher classes and differ there only in the
 * paths they pass; the other facilities have a class for each mode. The simulated ones get their
 * state and log files from a SimMachine built on the simulation root.
 */
#include "platform/sim/desktop_facilities.h"

#include "platform/act_scope.h"
#include "platform/linux/detached_child.h"
#include "platform/linux/drm_perf_counters.h"
#include "platform/linux/host_security_center.h"
#include "platform/linux/host_window_system.h"
#include "platform/linux/nvml_library.h"
#include "platform/linux/posix_launcher.h"
#include "platform/linux/xdg_shell.h"
#include "platform/path_map.h"
#include "platform/sim/file_registry.h"
#include "platform/sim/sim_gpu_library.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_perf_counters.h"
#include "platform/sim/sim_security_center.h"
#include "platform/sim/sim_shell.h"
#include "platform/sim/sim_window_system.h"

#include <cstdlib>

namespace zaruza::platform {

std::string hostRegistryFile()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // A relative or empty XDG_STATE_HOME is ignored in favour of HOME, since a relative path would
    // move the registry with the working directory. With HOME=/home/u the result is
    // /home/u/.local/state/zaruza-platform/registry.json.
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/state";
    }
    return base + "/zaruza-platform/registry.json";
}

void fillDesktopFacilities(Platform& p, const BackendMode& mode)
{
    const auto pathDirs = absoluteSearchDirs(std::getenv("PATH"));
    // The host branch returns early, so nothing below it runs without a simulation root in use.
    if (!mode.simulated()) {
        p.registry = std::make_shared<FileRegistry>(hostRegistryFile());
        p.windows = std::make_shared<HostWindowSystem>();
        p.shell = std::make_shared<XdgShell>(pathDirs);
        p.launcher = std::make_shared<PosixLauncher>(PathMap::hostDefault(), pathDirs);
        p.perf = std::make_shared<DrmPerfCounters>();
        p.gpuLibrary = std::make_shared<NvmlLibrary>();
        p.security = std::make_shared<HostSecurityCenter>();
        return;
    }
    const SimMachine sim(mode.simRoot);
    std::vector<std::string> dirs{sim.binFolder()};
    // The simulation's own program folder goes ahead of the PATH folders in the list, which are
    // still included.
    dirs.insert(dirs.end(), pathDirs.begin(), pathDirs.end());
    p.registry = std::make_shared<FileRegistry>(sim.registryFile());
    p.windows = std::make_shared<SimWindowSystem>(sim.windowsFile(), sim.windowCloseLog());
    p.shell = std::make_shared<SimShell>(sim.openedUriLog(), sim.shellFile());
    p.launcher = std::make_shared<PosixLauncher>(PathMap::simulated(mode.simRoot), dirs, ActScope::under(mode.simRoot));
    // The performance counters and the GPU library get the same file, so both describe one
    // simulated GPU.
    p.perf = std::make_shared<SimPerfCounters>(sim.gpuFile());
    p.gpuLibrary = std::make_shared<SimGpuLibrary>(sim.gpuFile());
    p.security = std::make_shared<SimSecurityCenter>(sim.securityFile());
}

}  // namespace zaruza::platform
