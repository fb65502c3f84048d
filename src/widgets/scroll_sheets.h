#pragma once

#include <QString>

namespace zaruza {

struct ThemeColors;

// A transparent, frameless scroll area with a thin vertical bar: the handle in the theme's
// accent (`ring` on the dark table, `primary` on the others), `border_strong` when hovered.
QString thin_scroll_area_sheet(const ThemeColors& c);

}  // namespace zaruza
