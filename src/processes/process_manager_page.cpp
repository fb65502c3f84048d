#include "processes/process_manager_page.h"

#include "core/ui_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zaruza {

ProcessManagerPage::ProcessManagerPage(std::function<void()> open_callback, QWidget* parent)
    : QFrame(parent), m_open_callback(std::move(open_callback))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui_font(14, QFont::Bold));
    open_btn = new QPushButton(this);
    open_btn->setCursor(Qt::PointingHandCursor);
    open_btn->setFixedHeight(40);
    layout->addWidget(m_title);
    layout->addWidget(open_btn);
    layout->addStretch(1);
    connect(open_btn, &QPushButton::clicked, this, [this] {
        if (m_open_callback)
            m_open_callback();
    });
}

void ProcessManagerPage::apply(const ThemeColors& c, const TextTable& t)
{
    setStyleSheet(QStringLiteral("QFrame { background:transparent; border:none; }"));
    m_title->setText(t[QStringLiteral("process")]);
    m_title->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.text));
    open_btn->setText(t[QStringLiteral("open_process")]);
    open_btn->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:#FFFFFF; border:none; border-radius:8px; }")
                                .arg(c.primary));
}

}  // namespace zaruza
