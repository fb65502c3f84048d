#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace zaruza {

// Where a tool window of the given width goes beside its owner: x is the owner frame's last
// pixel column plus 8, or, when x + width passes the last pixel column of the screen's
// available area, 8 px left of the owner (never left of the area); its top is the owner's
// top, never above the area.
// Without a known area the window always goes to the right.
QPoint dock_position(const QRect& owner_frame, const std::optional<QRect>& available, int width);

}  // namespace zaruza
