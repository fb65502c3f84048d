#include "monitoring/system_overview_monitor.h"

namespace zaruza {

SystemOverviewMonitor::SystemOverviewMonitor(Callback callback, QObject* parent)
    : QObject(parent), m_callback(std::move(callback))
{
    qRegisterMetaType<MetricsSample>();
    connect(this, &SystemOverviewMonitor::ready, this, &SystemOverviewMonitor::_deliver, Qt::QueuedConnection);
}

SystemOverviewMonitor::~SystemOverviewMonitor() { stop(); }

void SystemOverviewMonitor::stop() { m_stopped = true; }

void SystemOverviewMonitor::_deliver(const MetricsSample& sample)
{
    if (!m_stopped && m_callback)
        m_callback(sample);
}

}  // namespace zaruza
