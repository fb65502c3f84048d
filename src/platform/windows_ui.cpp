/*
 * Defines the virtual destructor, so backends can be deleted through WindowSystem.
 */
#include "platform/windows_ui.h"

namespace zaruza::platform {

WindowSystem::~WindowSystem() = default;

}  // namespace zaruza::platform
