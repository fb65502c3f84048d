#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zaruza::platform {

BackendMode BackendMode::fromProcessEnvironment()
{
    BackendMode mode;
    const char* root = std::getenv("ZARUZA_SIM_ROOT");
    if (root && *root) {
        std::error_code ec;
        const auto abs = std::filesystem::absolute(root, ec);
        if (!ec && std::filesystem::is_directory(abs, ec)) {
            mode.kind = BackendMode::Kind::Simulated;
            mode.simRoot = abs.lexically_normal().string();
            while (mode.simRoot.size() > 1 && mode.simRoot.back() == '/')
                mode.simRoot.pop_back();
        }
    }
    return mode;
}

std::shared_ptr<const Platform> makePlatform(const BackendMode& mode)
{
    auto p = std::make_shared<Platform>();
    // First half (processes, stats, commands, files, environment, clock) is filled below as
    // those backends land. The second half (registry, windows, shell, launcher, perf,
    // gpuLibrary, security) is wired here by its own factory.
    (void)mode;
    return p;
}

std::shared_ptr<const Platform> makeDefaultPlatform()
{
    return makePlatform(BackendMode::fromProcessEnvironment());
}

}  // namespace zaruza::platform
