#pragma once

#include "core/texts.h"
#include "core/themes.h"

namespace zaruza {

// What every page of the main window's stack and every tool window offers: restyle itself
// for a theme and re-caption itself in a language. The main window's theme and language
// pass walks its pages through this and names no concrete page type.
class ThemedPage {
public:
    virtual ~ThemedPage() = default;
    virtual void apply(const ThemeColors& colors, const TextTable& texts) = 0;
};

}  // namespace zaruza
