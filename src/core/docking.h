#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace zaruza {

// Where a tool window of the given width goes beside its owner: 8 px right of the owner's
// frame, or, when it would pass the right edge of the screen's available area, 8 px left of
// the owner (never left of the area); its top is the owner's top, never above the area.
// Without a known area the window always goes to the right.
QPoint dock_position(const QRect& owner_frame, const std::optional<QRect>& available, int width);

}  // namespace zaruza
