#include "gaming/gaming_mode_page.h"

#include "core/ui_scale.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

namespace zaruza {

GamingModePage::GamingModePage(BoostPage* boost, const Settings& prefs, QWidget* parent)
    : QWidget(parent), boost_page(boost), preferences(prefs)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui_font(14, QFont::Bold));
    layout->addWidget(m_title);
    layout->addStretch(1);
}

void GamingModePage::apply(const ThemeColors& c, const TextTable& t)
{
    colors = &c;
    texts = &t;
    m_title->setText(t[QStringLiteral("gaming")]);
    m_title->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c.text));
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
