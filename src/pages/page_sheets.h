#pragma once

#include <QString>

class QLabel;

namespace zaruza {

// A scaled point size for a style sheet's font property: ui_pt(size) in the shortest general
// notation with at most six significant digits ("8.1", "9", "10.35").
QString sheet_point_size(double size);
// "<weight> <size>pt '<UI_FONT_FAMILY>'", the value of a sheet's font property.
QString sheet_font(int weight, double size);
// "color:<color>; background:transparent; border:none;"
QString plain_label_sheet(const QString& color);
// A label that shows its text as plain text: captions come from the translation file and
// status lines may carry operating-system messages, neither of which is markup.
QLabel* plain_label(const QString& text = QString());

}  // namespace zaruza
