/*
 * Turns a theme name, fixed at construction, into a checkable icon button. The constructor sets
 * only what no theme changes; icon, colours and checked state come with each apply(). icon_file()
 * also serves as the test for a known name, since its empty result makes apply() stop before it
 * touches the button.
 */
#include "widgets/theme_button.h"

#include "core/icons.h"
#include "core/paths.h"
#include "core/themes.h"
#include "widgets/style_sheet.h"

namespace zaruza {

ThemeButton::ThemeButton(const QString& kind_, QWidget* parent) : QToolButton(parent), kind(kind_)
{
    setCheckable(true);
    setFixedSize(31, 32);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QString ThemeButton::icon_file(const QString& kind)
{
    if (kind == u"light")
        return QStringLiteral("sun.svg");
    if (kind == u"dark")
        return QStringLiteral("moon.svg");
    if (kind == u"signature")
        return QStringLiteral("lightning.svg");
    return QString();
}

bool ThemeButton::apply(const ThemeColors& colors, bool selected)
{
    const QString file = icon_file(kind);
    if (file.isEmpty())
        return false;

    const QString color = (selected && kind == u"signature") ? colors.green : colors.icon;
    setIcon(svg_icon(icon_path(file), color));
    setIconSize(QSize(18, 18));
    // A click toggles a checkable button by itself, so this brings the state back to what the
    // owner decided.
    setChecked(selected);
    // The multi-argument arg() fills all markers in one pass; %3 is the background for both hover
    // and checked.
    set_style_sheet(this,
                    QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 7px; "
                                   "padding: 0; margin: 0; }"
                                   "QToolButton:hover { background: %3; }"
                                   "QToolButton:checked { background: %3; border: 1px solid %4; }")
                        .arg(colors.panel, colors.border, colors.primary_soft, colors.border_strong));
    return true;
}

}  // namespace zaruza
