#pragma once

#include <string>

namespace zaruza::platform {

// Absolute path of the running executable with symbolic links resolved, or an empty
// string when the system cannot tell.
std::string own_executable_path();

}  // namespace zaruza::platform
