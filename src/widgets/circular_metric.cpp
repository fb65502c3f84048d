#include "widgets/circular_metric.h"

#include "core/ui_scale.h"

#include <QColor>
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
    const QRectF ring((w - s) / 2.0 + 5, 4, s - 10, s - 10);

    QPen pen(QColor(colors->ring_bg), 5);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawArc(ring, 0, 5760);

    pen.setColor(QColor(label == QLatin1String("Storage") ? colors->storage : colors->ring));
    painter.setPen(pen);
    // Whole sixteenths of a degree, dropping the fraction toward zero.
    const int span = int(static_cast<long long>(value) * 360 * 16 / 100);
    painter.drawArc(ring, 1440, -span);

    painter.setPen(QPen(QColor(colors->text)));
    QFont font = ui_font(8, QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(QRectF(0, 19, w, 15), Qt::AlignCenter, display_label);
    font.setPointSizeF(ui_pt(9));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.drawText(QRectF(0, 34, w, 16), Qt::AlignCenter, QString::number(value) + QLatin1Char('%'));
}

}  // namespace zaruza
