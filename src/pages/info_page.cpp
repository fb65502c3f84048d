#include "pages/info_page.h"

#include "core/paths.h"
#include "core/ui_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zaruza {

InfoPage::InfoPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui_font(14, QFont::Bold));
    contact_btn = new QPushButton(this);
    contact_btn->setCursor(Qt::PointingHandCursor);
    rights = new QLabel(this);
    rights->setTextFormat(Qt::PlainText);
    rights->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(contact_btn);
    layout->addStretch(1);
    layout->addWidget(rights);
}

void InfoPage::apply(const ThemeColors& c, const TextTable& t)
{
    m_title->setText(t[QStringLiteral("about")]);
    m_title->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.text));
    contact_btn->setText(t[QStringLiteral("contact_us")]);
    rights->setText(t[QStringLiteral("info_copyright")]);
    rights->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.muted));
}

}  // namespace zaruza
