#pragma once

#include <QString>

class QWidget;

namespace zaruza {

// Gives `widget` the sheet unless it holds that very text already. Qt re-polishes the
// widget's whole subtree on every setStyleSheet, unchanged text included, so a theme and
// language pass that renders every sheet again (a language switch keeps every colour) pays
// only for the sheets that really change. Re-polishing after a dynamic-property change
// stays the caller's explicit unpolish and polish.
void set_style_sheet(QWidget* widget, const QString& sheet);

}  // namespace zaruza
