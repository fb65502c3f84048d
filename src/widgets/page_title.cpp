/*
 * Creates and colours the labels that pages use for titles and status lines. Both kinds are fixed
 * to plain text, because QLabel would otherwise guess the format and could render markup found in
 * a translated or reported text.
 */
#include "widgets/page_title.h"

#include "core/ui_scale.h"
#include "widgets/style_sheet.h"

#include <QLabel>

namespace zaruza {

QLabel* make_page_title(QWidget* parent)
{
    auto* title = new QLabel(parent);
    title->setTextFormat(Qt::PlainText);
    title->setFont(ui_font(14, QFont::Bold));
    return title;
}

QLabel* make_status_line(QWidget* parent)
{
    auto* status = new QLabel(parent);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    return status;
}

QString text_color_sheet(const QString& color)
{
    return QStringLiteral("color:%1; background:transparent;").arg(color);
}

void set_page_title(QLabel* title, const QString& text, const ThemeColors& colors)
{
    title->setText(text);
    set_style_sheet(title, text_color_sheet(colors.text));
}

}  // namespace zaruza
