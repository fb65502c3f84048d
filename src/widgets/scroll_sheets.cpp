/*
 * Fills a scroll area style sheet with two colours from the given theme table.
 */
#include "widgets/scroll_sheets.h"

#include "core/themes.h"

namespace zaruza {

QString thin_scroll_area_sheet(const ThemeColors& c)
{
    // The dark table is recognised by its address, so a copy with equal contents would get the
    // primary colour. Callers pass the entry held by THEMES() itself.
    const QString& accent = &c == &THEMES().dark ? c.ring : c.primary;
    return QStringLiteral("QScrollArea { background:transparent; border:none; } "
                          "QScrollBar:vertical { width:7px; background:transparent; margin:0; } "
                          "QScrollBar::handle:vertical { min-height:24px; border-radius:3px; background:%1; } "
                          "QScrollBar::handle:vertical:hover { background:%2; } "
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height:0px; border:none; "
                          "background:transparent; } "
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background:transparent; }")
        .arg(accent, c.border_strong);
}

}  // namespace zaruza
