/*
 * Paints a percentage as a ring. The setters only store state and ask for a repaint; paintEvent()
 * derives the geometry, arc length and font sizes afresh from the current widget size, so nothing
 * needs recomputing on resize.
 */
#include "widgets/circular_metric.h"

#include "core/ui_scale.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <algorithm>

namespace zaruza {

CircularMetric::CircularMetric(const QString& label_, int value_, QWidget* parent)
    : QWidget(parent), label(label_), display_label(label_), value(value_), colors(&THEMES().light)
{
    setMinimumSize(65, 65);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CircularMetric::setTheme(const ThemeColors& colors_)
{
    // Only the address is kept, so the table must outlive this widget or be replaced through
    // another call first.
    colors = &colors_;
    update();
}

void CircularMetric::setValue(int value_)
{
    const int v = std::clamp(value_, 0, 100);
    if (v == value)
        return;
    value = v;
    update();
}

void CircularMetric::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    const int s = std::min(w, h);
    // At 65 x 65 this gives a 55 px square at (5, 4). The 5 px pen is centred on the path and
    // reaches 2.5 px beyond it, which the inset absorbs.
    const QRectF ring((w - s) / 2.0 + 5, 4, s - 10, s - 10);

    QPen pen(QColor(colors->ring_bg), 5);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawArc(ring, 0, 5760);

    pen.setColor(QColor(label == QLatin1String("Storage") ? colors->storage : colors->ring));
    painter.setPen(pen);
    // Whole sixteenths of a degree, dropping the fraction toward zero.
    const int span = int(static_cast<long long>(value) * 360 * 16 / 100);
    // Angles count in sixteenths of a degree: 1440 is 90 degrees, the top, and a negative span
    // runs clockwise. A value of 33 gives 190080 / 100 = 1900.
    painter.drawArc(ring, 1440, -span);

    painter.setPen(QPen(QColor(colors->text)));
    // Caption and value sit together in the middle of the ring at every size, each set smaller
    // when it would otherwise reach the ring (the widest chord inside the track).
    const double inner = std::max(1.0, ring.width() - 5 - 4);
    QFont caption_font = ui_font(8, QFont::DemiBold);
    QFont value_font = ui_font(9, QFont::Bold);
    const QString value_text = QString::number(value) + QLatin1Char('%');
    const auto shrink_to_fit = [inner](QFont& font, const QString& text) {
        // A 55 px ring leaves inner = 46, so text may take 41.4 px. At 4 points shrinking stops
        // even if the text is still wider.
        while (font.pointSizeF() > 4.0 && QFontMetricsF(font).horizontalAdvance(text) > inner * 0.9)
            font.setPointSizeF(font.pointSizeF() - 0.25);
    };
    shrink_to_fit(caption_font, display_label);
    shrink_to_fit(value_font, value_text);
    const double caption_height = QFontMetricsF(caption_font).height();
    const double value_height = QFontMetricsF(value_font).height();
    const double top = ring.center().y() - (caption_height + value_height) / 2.0;
    painter.setFont(caption_font);
    painter.drawText(QRectF(0, top, w, caption_height), Qt::AlignCenter, display_label);
    painter.setFont(value_font);
    painter.drawText(QRectF(0, top + caption_height, w, value_height), Qt::AlignCenter, value_text);
}

}  // namespace zaruza
