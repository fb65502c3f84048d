#include "core/docking.h"

#include <algorithm>

namespace zaruza {

QPoint dock_position(const QRect& owner_frame, const std::optional<QRect>& available, int width)
{
    const int gap = 8;
    // Edges as lines between pixels: the right edge lies just past the last column.
    int x = owner_frame.x() + owner_frame.width() + gap;
    if (!available)
        return {x, owner_frame.y()};
    if (x + width > available->x() + available->width())
        x = std::max(available->x(), owner_frame.x() - width - gap);
    return {x, std::max(available->y(), owner_frame.y())};
}

}  // namespace zaruza
