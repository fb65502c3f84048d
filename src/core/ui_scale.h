#pragma once

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>

namespace zaruza {

// Scale modes and factors, in order: compact 0.9, standard 1.0, large 1.15.
const QList<QPair<QString, double>>& UI_SCALES();
bool is_ui_scale_mode(const QString& mode);

// Process-wide UI state (GUI thread only).
const QString& UI_SCALE_MODE();
double UI_SCALE();
const QString& UI_FONT_FAMILY();  // "Segoe UI", or "Cairo" while the language is Arabic
void set_ui_font_family(const QString& family);  // written by apply_language_direction

// Sets the mode (unknown names give "standard") and its factor.
void set_ui_scale_mode(const QString& mode);

// value x UI_SCALE rounded half to even, never below 1.
int ui_px(double value);
// max(minimum, value x UI_SCALE), not rounded.
double ui_pt(double value, double minimum = 8.0);
// A font in UI_FONT_FAMILY at ui_pt(size).
QFont ui_font(double size, QFont::Weight weight = QFont::Normal, bool italic = false);
// The same with a weight on the 100..900 scale; any other number gives Normal.
QFont pj_font(double size, int weight = 400, bool italic = false);
QFont pj_font(double size, QFont::Weight weight, bool italic = false);

// Python-style round(): to the nearest integer, an exact half to the even neighbour.
int round_half_even(double value);

}  // namespace zaruza
