/*
 * Assembles style sheet strings from a theme's colours. The functions keep no state, so a caller
 * has to build and set a sheet again after the theme, font family or point sizes change. The theme
 * name picks the accents, and `sheet_pt` supplies the font sizes for the quick and donate buttons.
 */
#include "app/main_window_sheets.h"

#include "core/ui_scale.h"

namespace zaruza {

// Six significant digits hide floating-point residue, so 8.100000000000001 gives "8.1".
// `QString::number` writes a decimal point in every locale, as a style sheet requires.
QString sheet_pt(double value) { return QString::number(ui_pt(value), 'g', 6); }

QString quick_background(const ThemeColors& c, const QString& theme)
{
    return theme == u"signature" ? c.green : c.primary;
}

// Read on top of `quick_background`: dark on the signature theme's green, white on `primary`.
// Change the two together.
QString quick_foreground(const QString& theme)
{
    return theme == u"signature" ? QStringLiteral("#10122A") : QStringLiteral("#FFFFFF");
}

QString support_accent(const ThemeColors& c, const QString& theme) { return quick_background(c, theme); }

// Shares the green of the other accents under "signature" but otherwise falls back to `icon`, not
// `primary`.
QString nav_icon_color(const ThemeColors& c, const QString& theme) { return theme == u"signature" ? c.green : c.icon; }

// The main window itself stays transparent, so the corners outside the 12px radius are not filled.
// The bare `QWidget` rule hands the font family down to the child widgets.
QString window_sheet(const ThemeColors& c, const QString& family)
{
    return QStringLiteral("QMainWindow { background:transparent; } QWidget#centralRoot { background:") + c.window
        + QStringLiteral("; border-radius:12px; } QWidget { font-family:'") + family + QStringLiteral("'; }");
}

// `QFrame` also matches derived classes such as `QLabel`, so children that should not repeat this
// background need a sheet of their own.
QString sidebar_sheet(const ThemeColors& c)
{
    return QStringLiteral("QFrame { background:") + c.sidebar + QStringLiteral("; border:none; }");
}

QString card_sheet(const ThemeColors& c)
{
    return QStringLiteral("QFrame { background:") + c.card + QStringLiteral("; border:1px solid ") + c.border
        + QStringLiteral("; border-radius:9px; }");
}

// `border:none` keeps a label inside a card from taking the border that `card_sheet` gives to
// every `QFrame`.
QString label_sheet(const QString& color)
{
    return QStringLiteral("color:") + color + QStringLiteral("; border:none;");
}

QString quick_sheet(const ThemeColors& c, const QString& theme, const QString& family)
{
    return QStringLiteral("QPushButton { background:") + quick_background(c, theme) + QStringLiteral("; color:")
        + quick_foreground(theme) + QStringLiteral("; border:none; border-radius:8px; font:600 ") + sheet_pt(9)
        + QStringLiteral("pt '") + family + QStringLiteral("'; } QPushButton:hover { background:") + c.border_strong
        + QStringLiteral("; } QPushButton:disabled { background:") + c.primary_soft + QStringLiteral("; color:")
        + c.muted + QStringLiteral("; }");
}

// A pressed button is usually hovered too; the pressed rule stands last because the later of two
// equally specific rules wins.
QString donate_sheet(const ThemeColors& c, const QString& family)
{
    return QStringLiteral("QPushButton#donateButton { background:") + c.card + QStringLiteral("; color:") + c.text
        + QStringLiteral("; border:1px solid ") + c.border + QStringLiteral("; border-radius:9px; font:600 ")
        + sheet_pt(8) + QStringLiteral("pt '") + family
        + QStringLiteral("'; padding:0 8px; }QPushButton#donateButton:hover { background:") + c.primary_soft
        + QStringLiteral("; border-color:") + c.border_strong
        + QStringLiteral("; }QPushButton#donateButton:pressed { background:") + c.border + QStringLiteral("; }");
}

// The selected rule matches the "selected" property that the window sets on each row. Line ends
// and indents have no effect on the sheet.
QString nav_row_sheet(const ThemeColors& c)
{
    const QString indent(16, QLatin1Char(' '));
    return QStringLiteral("\n") + indent + QStringLiteral("QFrame#navButton { color:") + c.text
        + QStringLiteral("; background:transparent; border:none; border-radius:8px; }\n") + indent
        + QStringLiteral("QFrame#navButton:hover { background:") + c.primary_soft + QStringLiteral("; }\n") + indent
        + QStringLiteral("QLabel#navText { color:") + c.text
        + QStringLiteral("; background:transparent; border:none; }\n") + indent
        + QStringLiteral("QFrame#navButton[selected='true'] { color:") + c.text + QStringLiteral("; background:")
        + c.primary_soft + QStringLiteral("; }\n") + QString(12, QLatin1Char(' '));
}

}  // namespace zaruza
