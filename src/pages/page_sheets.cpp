/*
 * Builds the style sheet fragments and plain-text labels that pages share; sheet_font takes its
 * size through sheet_point_size, so a font written this way follows the interface scale.
 */
#include "pages/page_sheets.h"

#include "core/ui_scale.h"

#include <QLabel>

namespace zaruza {

QString sheet_point_size(double size) { return QString::number(ui_pt(size), 'g', 6); }

QString sheet_font(int weight, double size)
{
    return QStringLiteral("%1 %2pt '%3'").arg(QString::number(weight), sheet_point_size(size), UI_FONT_FAMILY());
}

QString plain_label_sheet(const QString& color)
{
    return QStringLiteral("color:%1; background:transparent; border:none;").arg(color);
}

QLabel* plain_label(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace zaruza
