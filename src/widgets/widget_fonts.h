#pragma once

#include "core/fonts.h"

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// The font and direction operations that walk widget trees or need the widget application.

namespace zaruza {

// Puts the language's family on root and every widget below it, keeping size and weight.
// A widget class with its own font operation (declared as Q_INVOKABLE void setFont(const
// QFont&), as the check option does) receives the font through that operation.
void apply_widget_font_family(QWidget* root, const QString& language);

// Sets UI_FONT_FAMILY, the application's layout direction and the application font's
// family for the language; returns the direction, also before the application exists.
Qt::LayoutDirection apply_language_direction(const QString& language);

// Keeps a label's text on its leading edge (left, or right in a right-to-left layout) whatever
// the text's own direction: with a plain leading alignment Qt lines up a Latin text such as
// "Boost" on the left even in the Arabic interface. The label follows later direction
// changes too; its vertical alignment is kept.
void keep_text_on_leading_edge(QLabel* label);

// The same for the trailing edge (right, or left in a right-to-left layout): Qt reads a plain
// trailing alignment against the text's own direction, which puts a Latin value such as
// "v1.0" on the right in the Arabic interface.
void keep_text_on_trailing_edge(QLabel* label);

}  // namespace zaruza
