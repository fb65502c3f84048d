#include "widgets/icon_label.h"

#include "core/icons.h"

namespace zaruza {

IconLabel::IconLabel(const QString& path_, int size, const QString& color, QWidget* parent)
    : QLabel(parent), path(path_), icon_size(size)
{
    setFixedSize(size, size);
    setColor(color);
}

void IconLabel::setColor(const QString& color)
{
    const QPixmap pixmap = svg_pixmap(path, icon_size, color);
    if (pixmap.isNull())
        return;  // an unreadable icon leaves the previous picture in place
    setPixmap(pixmap);
}

}  // namespace zaruza
