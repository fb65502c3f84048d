#include "debloat/debloat_check_row.h"

#include "core/fonts.h"
#include "core/ui_scale.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/widget_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace zaruza {

DebloatCheckRow::DebloatCheckRow(const QString& text, QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    _checked = false;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    indicator = new ThemedCheckIndicator(this);
    indicator->setFixedSize(18, 18);
    // The mark covers the larger square; it keeps this geometry when the window scales.
    indicator->mark()->setGeometry(0, 0, 18, 18);
    indicator->mark()->setFont(ui_font(10, QFont::Bold));
    label = new QLabel(text, this);
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The English captions would otherwise sit at the far side of their square in the
    // right-to-left interface.
    keep_text_on_leading_edge(label);
    layout->addWidget(indicator, 0, Qt::AlignVCenter);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    connect(indicator, &ThemedCheckIndicator::toggled, this, &DebloatCheckRow::_indicator_changed);
}

void DebloatCheckRow::setChecked(bool value)
{
    _checked = value;
    indicator->setChecked(value);  // emits, and so reaches toggled, only on a change
}

void DebloatCheckRow::setThemeColors(const QString& box_color, const QString& check_color, const QString& border_color)
{
    indicator->setThemeColors(box_color, check_color, border_color);
}

void DebloatCheckRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    setChecked(!_checked);
    event->accept();
}

void DebloatCheckRow::_indicator_changed(bool checked)
{
    _checked = checked;
    emit toggled(_checked);
}

}  // namespace zaruza
