#pragma once

#include "core/settings.h"

namespace zaruza {

// The process-wide set-up that needs the application object, from the start-up settings:
// the Arabic font, layout direction and UI font family of the language, the application
// font (the UI font at 9 points times the UI scale) and the "Fusion" style.
void configure_application(const Settings& settings);

}  // namespace zaruza
