/*
 * Emits clicked() before QLabel handles the same press, so a connected slot must not delete the
 * label directly.
 */
#include "widgets/clickable_label.h"

#include <QMouseEvent>

namespace zaruza {

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

}  // namespace zaruza
