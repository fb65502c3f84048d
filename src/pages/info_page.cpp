#include "pages/info_page.h"

#include "core/paths.h"
#include "widgets/page_title.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zaruza {

InfoPage::InfoPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    m_title = make_page_title(this);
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
    set_page_title(m_title, t[QStringLiteral("about")], c);
    contact_btn->setText(t[QStringLiteral("contact_us")]);
    rights->setText(t[QStringLiteral("info_copyright")]);
    rights->setStyleSheet(text_color_sheet(c.muted));
}

}  // namespace zaruza
