#pragma once

#include "core/settings.h"

namespace zaruza {

// The process-wide set-up that needs the application object, from the start-up settings:
// the Arabic font, layout direction and UI font family of the language, the application
// font (the UI font at 9 points times the UI scale) and the "Fusion" style.
void configure_application(const Settings& settings);

// The application font: the UI font at 9 points times the current UI scale, in the current
// UI font family. A window built for a new scale sets it again before its first widget.
void apply_application_font();

}  // namespace zaruza
