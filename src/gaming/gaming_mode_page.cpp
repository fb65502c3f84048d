#include "gaming/gaming_mode_page.h"

#include "widgets/page_title.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

namespace zaruza {

GamingModePage::GamingModePage(BoostPage* boost, const Settings& prefs, QWidget* parent)
    : QWidget(parent), boost_page(boost), preferences(prefs)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = make_page_title(this);
    layout->addWidget(m_title);
    layout->addStretch(1);
}

void GamingModePage::apply(const ThemeColors& c, const TextTable& t)
{
    colors = &c;
    texts = &t;
    set_page_title(m_title, t[QStringLiteral("gaming")], c);
}

void GamingModePage::update_metrics(const MetricsSample& values)
{
    latest_metrics = values;
    latest_gpu = values.gpu;
}

void GamingModePage::_record(const QString& call)
{
    calls.append(call);
    if (on_call)
        on_call(call);
}

void GamingModePage::shutdown()
{
    if (!_session_active)
        return;
    if (_fail_shutdown)
        throw std::runtime_error("the gaming session file could not be written");
    _session_active = false;
    _record(QStringLiteral("shutdown"));
}

void GamingModePage::_apply_profile(const QString& profile) { _record(QStringLiteral("_apply_profile:") + profile); }

void GamingModePage::scan_games()
{
    if (_scan_busy)
        return;
    _record(QStringLiteral("scan_games"));
}

}  // namespace zaruza
