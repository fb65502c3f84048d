/*
 * Paints a fixed wordmark from an SVG file, coloured for the current theme and fitted to the
 * widget. Setting a theme only stores a pointer and asks for a repaint. Each paint then loads the
 * drawing in the right colour, computes its rectangle and renders it.
 */
#include "widgets/brand_wordmark.h"

#include "core/icons.h"
#include "core/paths.h"
#include "core/themes.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace zaruza {

namespace {
const QString kWordmarkText = QStringLiteral("ZARUZA");
}

BrandWordmark::BrandWordmark(bool large, QWidget* parent)
    : QWidget(parent), _text(kWordmarkText), _colors(&THEMES().signature)
{
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(large ? 118 : 76);
    setFixedHeight(large ? 45 : 40);
}

void BrandWordmark::setText(const QString&)
{
    _text = kWordmarkText;
    update();
}

void BrandWordmark::setTheme(const ThemeColors& colors)
{
    // Only the address is kept, so the table must outlive the widget.
    _colors = &colors;
    update();
}

QString BrandWordmark::fill_color() const { return _colors == &THEMES().light ? LIGHT_FILL : OTHER_FILL; }

std::optional<QRectF> BrandWordmark::target_rect(const QRectF& view_box, const QSize& widget_size)
{
    const double source_w = view_box.width();
    const double source_h = view_box.height();
    // A drawing without area (or a broken view box) cannot be scaled: draw nothing.
    if (!(source_w > 0.0) || !(source_h > 0.0) || !std::isfinite(source_w) || !std::isfinite(source_h))
        return std::nullopt;

    const double avail_x = 2.0;
    const double avail_y = 2.0;
    // At least one pixel remains, so a tiny widget cannot give a zero or negative scale.
    const double avail_w = std::max(1, widget_size.width() - 4);
    const double avail_h = std::max(1, widget_size.height() - 4);

    // The tighter side decides. A 200 by 50 drawing in a 118 by 45 widget has 114 by 41 available,
    // so the scale is 0.57 and the result 114 by 28.5, placed at x 2 and y 8.25.
    const double scale = std::min(avail_w / source_w, avail_h / source_h);
    const double target_w = source_w * scale;
    const double target_h = source_h * scale;
    return QRectF(avail_x + (avail_w - target_w) / 2.0, avail_y + (avail_h - target_h) / 2.0, target_w, target_h);
}

void BrandWordmark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // A missing or unreadable file paints nothing this time; the next paint tries again.
    const QByteArray bytes = svg_bytes(paths().WORDMARK, fill_color());
    if (bytes.isEmpty())
        return;
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return;
    const std::optional<QRectF> target = target_rect(renderer.viewBoxF(), size());
    if (!target)
        return;
    renderer.render(&painter, *target);
}

}  // namespace zaruza
