/*
 * Anchors the launcher interface's vtable here through its out-of-line destructor.
 */
#include "platform/launcher.h"

namespace zaruza::platform {

ProgramLauncher::~ProgramLauncher() = default;

}  // namespace zaruza::platform
