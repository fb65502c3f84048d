#include "monitoring/system_health_monitor.h"

namespace zaruza {

SystemHealthMonitor::SystemHealthMonitor(Callback callback, SampleProvider sample_provider, QObject* parent)
    : QObject(parent), m_callback(std::move(callback)), m_sample_provider(std::move(sample_provider))
{
    qRegisterMetaType<HealthResult>();
    m_timer.setInterval(INTERVAL_MS);
    connect(this, &SystemHealthMonitor::ready, this, &SystemHealthMonitor::_deliver, Qt::QueuedConnection);
}

SystemHealthMonitor::~SystemHealthMonitor() { stop(); }

void SystemHealthMonitor::start()
{
    if (m_stopped || m_started)
        return;
    m_started = true;
    m_timer.start();
}

void SystemHealthMonitor::stop()
{
    m_stopped = true;
    m_timer.stop();
}

void SystemHealthMonitor::_deliver(const HealthResult& result)
{
    if (!m_stopped && m_callback)
        m_callback(result);
}

}  // namespace zaruza
