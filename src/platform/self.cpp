/*
 * Resolves Linux's /proc/self/exe link; the error_code overload turns a failed lookup into an
 * empty string instead of an exception.
 */
#include "platform/self.h"

#include <filesystem>
#include <system_error>

namespace zaruza::platform {

std::string own_executable_path()
{
    std::error_code ec;
    const auto path = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

}  // namespace zaruza::platform
