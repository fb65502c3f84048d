#pragma once

class QAbstractButton;
class QLabel;
class QWidget;

namespace zaruza {

// Fits every single-line text under root that does not fit its room: a label or push button
// is set smaller in 0.25 pt steps, down to max(minimum_pt, minimum_pt x UI_SCALE), like
// fit_button_texts; a text that still does not fit is elided, with the whole text as the
// widget's tool tip. Word-wrapped and rich-text labels are left alone. The room is the
// widget's contents rectangle, cut to its parent's layout where the layout gave it more than
// the parent shows. A later run starts again from the size and the whole text the owner set,
// so a new language or text is fitted afresh.
void fit_single_line_texts(QWidget* root, double minimum_pt = 7.5);

// The room a widget's text has: its contents rectangle's width, cut to what its parent shows.
int text_room(const QWidget* widget);

}  // namespace zaruza
