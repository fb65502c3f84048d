/*
 * Adapts a finished widget tree in two independent passes. apply_geometry_scale() multiplies
 * margins, spacings and size limits and marks the root, because a second multiplication would
 * compound the first. fit_button_texts() needs no mark: it measures the current button widths and
 * only ever makes fonts smaller, so it should run once the layout has set those widths.
 */
#include "widgets/geometry.h"

#include "core/ui_scale.h"

#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zaruza {
namespace {

constexpr double FACTOR_TOLERANCE = 0.001;
constexpr int SIZE_LIMIT = 16777215;  // QWIDGETSIZE_MAX: no maximum
constexpr double SHRINK_STEP = 0.25;
constexpr const char* SCALED_MARKER = "_zaruzaGeometryScaled";

int scaled(int value, double factor) { return round_half_even(double(value) * factor); }

int scaled_margin(int value, double factor) { return std::max(0, scaled(value, factor)); }

int scaled_minimum(int value, double factor)
{
    // Zero means that no minimum was set and stays zero; 40 at a factor of 1.25 becomes 50.
    return value > 0 ? std::clamp(scaled(value, factor), 0, SIZE_LIMIT) : 0;
}

int scaled_maximum(int value, double factor)
{
    // An unlimited maximum stays unlimited. A fixed size, with equal positive limits, stays fixed
    // because both limits scale alike.
    return value < SIZE_LIMIT ? std::clamp(scaled(value, factor), 0, SIZE_LIMIT) : SIZE_LIMIT;
}

void scale_layout(QLayout* layout, double factor)
{
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(scaled_margin(m.left(), factor), scaled_margin(m.top(), factor),
                               scaled_margin(m.right(), factor), scaled_margin(m.bottom(), factor));
    const int spacing = layout->spacing();
    // -1 means the layout has no single spacing (e.g. a grid with different ones); keep it.
    if (spacing >= 0)
        layout->setSpacing(scaled_margin(spacing, factor));
}

void scale_widget(QWidget* widget, double factor)
{
    const QSize min = widget->minimumSize();
    const QSize max = widget->maximumSize();
    widget->setMinimumSize(scaled_minimum(min.width(), factor), scaled_minimum(min.height(), factor));
    widget->setMaximumSize(scaled_maximum(max.width(), factor), scaled_maximum(max.height(), factor));
}

qsizetype code_points(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair is not counted, so one emoji stored as two UTF-16
        // units counts as 1 and fit_button() leaves such a symbol button alone.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++n;
    }
    return n;
}

void fit_button(QPushButton* button, double floor)
{
    // Mnemonic marks take no width: "&Open" is measured as "Open".
    const QString text = QString(button->text()).remove(QLatin1Char('&')).trimmed();
    if (code_points(text) <= 1 || button->width() <= 0)
        return;
    QFont font = button->font();
    double size = font.pointSizeF();
    if (size <= 0)
        return;  // sized in pixels
    int available = button->contentsRect().width() - ui_px(16);
    if (!button->icon().isNull())
        available -= button->iconSize().width() + ui_px(5);
    // The metrics are read again after each setFont(). Text that never fits ends at the floor, and
    // a font already at or below the floor is left as it is.
    while (size > floor && button->fontMetrics().horizontalAdvance(text) > available) {
        size = std::max(floor, size - SHRINK_STEP);
        font.setPointSizeF(size);
        button->setFont(font);
    }
}

}  // namespace

void apply_geometry_scale(QWidget* root, double factor)
{
    // A factor this close to 1 leaves the root unmarked, so a later call with a real factor still
    // works.
    if (!root || std::abs(factor - 1.0) < FACTOR_TOLERANCE)
        return;
    if (root->property(SCALED_MARKER).toBool())
        return;
    root->setProperty(SCALED_MARKER, true);

    const QList<QLayout*> layouts = root->findChildren<QLayout*>();
    for (QLayout* layout : layouts)
        scale_layout(layout, factor);

    // findChildren() returns descendants at any depth but not the root itself, which is therefore
    // scaled separately.
    scale_widget(root, factor);
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        scale_widget(widget, factor);
}

void fit_button_texts(QWidget* root, double minimum_pt)
{
    if (!root)
        return;
    // A minimum of 7.5 becomes 9 at a scale of 1.2 and stays 7.5 at 0.8.
    const double floor = std::max(minimum_pt, minimum_pt * UI_SCALE());
    const QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        fit_button(button, floor);
}

}  // namespace zaruza
