#include "boost/boost_page.h"

#include "widgets/page_title.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace zaruza {

BoostPage::BoostPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = make_page_title(this);
    layout->addWidget(m_title);
    layout->addStretch(1);

    _foreground_timer = new QTimer(this);
    _foreground_timer->setInterval(250);
    _foreground_timer->start();
}

void BoostPage::apply(const ThemeColors& c, const TextTable& t)
{
    colors = &c;
    texts = &t;
    set_page_title(m_title, t[QStringLiteral("boost")], c);
}

void BoostPage::_record(const QString& call)
{
    calls.append(call);
    if (on_call)
        on_call(call);
}

void BoostPage::restore_cpu_boost()
{
    if (!std::exchange(_cpu_boost_applied, false))
        return;
    _record(QStringLiteral("restore_cpu_boost"));
}

void BoostPage::restore_gpu_boost()
{
    if (!std::exchange(_gpu_boost_applied, false))
        return;
    _record(QStringLiteral("restore_gpu_boost"));
}

void BoostPage::restore_network_boost()
{
    if (!std::exchange(_network_boost_applied, false))
        return;
    _record(QStringLiteral("restore_network_boost"));
}

}  // namespace zaruza
