#pragma once

namespace zaruza {

// Builds the program-wide tables in their start-up order (paths, themes, texts with the
// translation merge and the contact texts). Called first in main, before the settings are
// read and before the Qt application exists; later calls do nothing.
void init_foundation();

}  // namespace zaruza
