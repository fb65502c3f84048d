#include "widgets/themed_radio_button.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace zaruza {

ThemedRadioButton::ThemedRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent), _circle_color(QStringLiteral("#7A3DE2")), _dot_color(QStringLiteral("#4CFB77")),
      _border_color(QStringLiteral("#7A3DE2"))
{
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QRadioButton { background: transparent; border: none; }"));
    connect(this, &QRadioButton::toggled, this, [this](bool) { update(); });
}

void ThemedRadioButton::setThemeColors(const QString& circle_color, const QString& dot_color,
                                       const QString& border_color)
{
    _circle_color = circle_color;
    _dot_color = dot_color;
    _border_color = border_color;
    update();
}

void ThemedRadioButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double w = width();
    const double h = height();
    const double indicator_x = rtl ? w - 12.5 : 0.5;

    painter.setPen(QPen(QColor(_border_color), 1));
    painter.setBrush(QColor(_circle_color));
    painter.drawEllipse(QRectF(indicator_x, 3.0, 12, 12));
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(_dot_color));
        painter.drawEllipse(QRectF(indicator_x + 3.5, 6.5, 5, 5));
    }

    painter.setPen(QPen(palette().color(foregroundRole())));
    painter.setFont(font());
    // The painter starts with the application's direction, which would mirror a plain Left or
    // Right again and put the label at the far side of a wide button, away from its circle:
    // lay the text out in this button's own direction and place it on an absolute side.
    painter.setLayoutDirection(layoutDirection());
    const QRectF text_rect(rtl ? 0.0 : 19.0, 0.0, std::max(0.0, w - 19), h);
    painter.drawText(text_rect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

}  // namespace zaruza
