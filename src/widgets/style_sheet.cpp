/*
 * Compares the new text with the widget's current sheet; the widget must not be null.
 */
#include "widgets/style_sheet.h"

#include <QWidget>

namespace zaruza {

void set_style_sheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

}  // namespace zaruza
