#pragma once

#include "core/themes.h"

#include <QString>

namespace zaruza {

// The style sheets the main window writes itself. `family` is the current UI font family;
// `theme` is the theme name, which alone decides the accent values below.

// A point size as the sheets write it: ui_pt(value) in the shortest form ("9", "8.1").
QString sheet_pt(double value);

// Accent values that follow the theme name only.
QString quick_background(const ThemeColors& c, const QString& theme);
QString quick_foreground(const QString& theme);
QString support_accent(const ThemeColors& c, const QString& theme);
QString nav_icon_color(const ThemeColors& c, const QString& theme);

QString window_sheet(const ThemeColors& c, const QString& family);
QString sidebar_sheet(const ThemeColors& c);
QString card_sheet(const ThemeColors& c);
QString label_sheet(const QString& color);
QString quick_sheet(const ThemeColors& c, const QString& theme, const QString& family);
QString donate_sheet(const ThemeColors& c, const QString& family);
QString nav_row_sheet(const ThemeColors& c);

}  // namespace zaruza
