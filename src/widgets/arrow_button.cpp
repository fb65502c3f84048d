#include "widgets/arrow_button.h"

#include "core/icons.h"
#include "core/paths.h"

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
    setStyleSheet(QStringLiteral("QToolButton { background:") + colors.primary_soft +
                  QStringLiteral("; border:none; border-radius:14px; } QToolButton:hover { background:") +
                  colors.border + QStringLiteral("; }"));
}

}  // namespace zaruza
