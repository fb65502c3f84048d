#include "core/docking.h"

#include <algorithm>

namespace zaruza {

QPoint dock_position(const QRect& owner_frame, const std::optional<QRect>& available, int width)
{
    const int gap = 8;
    // QRect::right() is the last pixel column (left + width - 1), so the window starts eight
    // columns past it.
    int x = owner_frame.right() + gap;
    if (!available)
        return {x, owner_frame.y()};
    // Compared with the area's last column, so a window that would end exactly on it goes
    // to the left as well.
    if (x + width > available->right())
        x = std::max(available->left(), owner_frame.left() - width - gap);
    return {x, std::max(available->top(), owner_frame.top())};
}

}  // namespace zaruza
