#pragma once

#include "core/themes.h"

#include <QString>

class QLabel;
class QWidget;

namespace zaruza {

// The bold title and the word-wrapped status line that the pages' first versions share.
QLabel* make_page_title(QWidget* parent);
QLabel* make_status_line(QWidget* parent);

// Style sheet of a label in one colour on a transparent background.
QString text_color_sheet(const QString& color);

// Shows `text` as the title in the theme's text colour.
void set_page_title(QLabel* title, const QString& text, const ThemeColors& colors);

}  // namespace zaruza
