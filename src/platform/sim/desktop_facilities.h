#pragma once

// Builds the registry, window system, shell, program launcher, GPU readings and Security
// Center of a platform for the given mode.

#include "platform/platform.h"

namespace zaruza::platform {

void fillDesktopFacilities(Platform& platform, const BackendMode& mode);

// Where the host mode keeps its registry: $XDG_STATE_HOME (or ~/.local/state)
// /zaruza-platform/registry.json; empty (kept in memory) without a home folder.
std::string hostRegistryFile();

}  // namespace zaruza::platform
