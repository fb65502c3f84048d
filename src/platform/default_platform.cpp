#include "platform/platform.h"

#include "platform/act_scope.h"
#include "platform/linux/host_clock.h"
#include "platform/linux/host_environment.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_process_table.h"
#include "platform/linux/linux_system_stats.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/path_map.h"
#include "platform/sim/desktop_facilities.h"
#include "platform/sim/sim_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zaruza::platform {

BackendMode BackendMode::fromProcessEnvironment()
{
    BackendMode mode;
    const char* root = std::getenv("ZARUZA_SIM_ROOT");
    if (root && *root) {
        // Only a seeded folder counts: "/" or a home folder named by mistake would put the
        // whole machine inside the scope of deleting and ending. Anything else stays in the
        // harmless host mode, and says so.
        std::error_code ec;
        const auto abs = std::filesystem::absolute(root, ec);
        auto checked = SimMachine::checkRoot(ec ? std::string(root) : abs.lexically_normal().string());
        if (checked.ok()) {
            mode.kind = BackendMode::Kind::Simulated;
            mode.simRoot = *checked;
        } else {
            std::fprintf(stderr, "ZARUZA_SIM_ROOT ignored, running on the host: %s\n", checked.error().message.c_str());
        }
    }
    return mode;
}

std::shared_ptr<const Platform> makePlatform(const BackendMode& mode)
{
    auto p = std::make_shared<Platform>();
    const PathMap paths = mode.simulated() ? PathMap::simulated(mode.simRoot) : PathMap::hostDefault();
    const ActScope scope = mode.simulated() ? ActScope::under(mode.simRoot) : ActScope::nowhere();

    auto env = std::make_shared<HostEnvironment>(paths);
    p->env = env;
    p->clock = std::make_shared<HostClock>();
    p->processes = std::make_shared<LinuxProcessTable>(paths, scope);
    p->stats = std::make_shared<LinuxSystemStats>(paths);
    p->files = std::make_shared<LinuxFileSystem>(paths, scope, [env] { return env->currentDirectory(); });

    PosixCommandRunner::Options run;
    if (mode.simulated())
        run.searchPath = {mode.simRoot + "/bin"};  // the machine's own stand-in tools only
    else
        run.refuseAll = true;  // the Windows tools change the machine; never run them here
    p->commands = std::make_shared<PosixCommandRunner>(std::move(run));

    fillDesktopFacilities(*p, mode);
    return p;
}

std::shared_ptr<const Platform> makeDefaultPlatform() { return makePlatform(BackendMode::fromProcessEnvironment()); }

}  // namespace zaruza::platform
