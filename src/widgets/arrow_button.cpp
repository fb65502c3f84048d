/*
 * Keeps an icon button round and in the theme's colours through a generated style sheet. Applying
 * a theme tints the arrow, stores the two background colours and builds the sheet. The radius
 * written into it is remembered, so a resize rebuilds the sheet only when that radius changes.
 */
#include "widgets/arrow_button.h"

#include "core/icons.h"
#include "core/paths.h"
#include "widgets/style_sheet.h"

namespace zaruza {

ArrowButton::ArrowButton(QWidget* parent) : QToolButton(parent)
{
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void ArrowButton::apply(const ThemeColors& colors)
{
    setIcon(svg_icon(icon_path(QStringLiteral("arrow.svg")), is_signature_green(colors) ? colors.green : colors.icon));
    setIconSize(QSize(17, 17));
    m_background = colors.primary_soft;
    m_hover = colors.border;
    update_sheet();
}

// Half the side at every scale, so the button is always a circle.
int ArrowButton::corner_radius() const { return qMin(width(), height()) / 2; }

void ArrowButton::update_sheet()
{
    m_sheet_radius = corner_radius();
    set_style_sheet(this,
                    QStringLiteral("QToolButton { background:") + m_background
                        + QStringLiteral("; border:none; border-radius:") + QString::number(m_sheet_radius)
                        + QStringLiteral("px; } QToolButton:hover { background:") + m_hover + QStringLiteral("; }"));
}

void ArrowButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    // Before the first apply() there are no colours to build from. Shrinking from 28 to 20 pixels
    // lowers the radius from 14 to 10.
    if (!m_background.isEmpty() && corner_radius() != m_sheet_radius)
        update_sheet();
}

}  // namespace zaruza
