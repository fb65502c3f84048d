/*
 * Joins an indicator and a wrapping label into one option row. The checked state lives in the
 * indicator alone: the setter and getter pass through to it, a press on the label is forwarded as
 * a click on it, and its toggled signal is sent on as the row's own. Text and font belong to the
 * label.
 */
#include "widgets/responsive_check_option.h"

#include "widgets/clickable_label.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/widget_fonts.h"

#include <QHBoxLayout>

namespace zaruza {

ResponsiveCheckOption::ResponsiveCheckOption(const QString& text, QWidget* parent) : QFrame(parent)
{
    setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    check = new ThemedCheckIndicator(this);
    layout->addWidget(check, 0, Qt::AlignVCenter);

    // Created without a parent; adding it to the layout below makes the row its owner.
    label = new ClickableLabel(text);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setMinimumHeight(18);
    // A caption that starts with a Latin word would otherwise sit at the far side from its
    // indicator in the right-to-left interface.
    keep_text_on_leading_edge(label);
    layout->addWidget(label, 1, Qt::AlignVCenter);

    connect(label, &ClickableLabel::clicked, check, &ThemedCheckIndicator::click);
    // Connecting signal to signal passes the indicator's checked argument on unchanged.
    connect(check, &ThemedCheckIndicator::toggled, this, &ResponsiveCheckOption::toggled);
}

void ResponsiveCheckOption::setChecked(bool value) { check->setChecked(value); }

bool ResponsiveCheckOption::isChecked() const { return check->isChecked(); }

void ResponsiveCheckOption::setText(const QString& text) { label->setText(text); }

QString ResponsiveCheckOption::text() const { return label->text(); }

void ResponsiveCheckOption::setFont(const QFont& font) { label->setFont(font); }

}  // namespace zaruza
