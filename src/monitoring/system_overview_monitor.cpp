#include "monitoring/system_overview_monitor.h"

#include "core/background_job.h"
#include "monitoring/metrics_sampler.h"
#include "platform/platform.h"

#include <QTimer>

namespace zaruza {

SystemOverviewMonitor::SystemOverviewMonitor(Callback callback, QObject* parent)
    : QObject(parent), m_callback(std::move(callback)), m_platform(platform::current()),
      m_sampler(std::make_unique<MetricsSampler>(m_platform))
{
    qRegisterMetaType<MetricsSample>();
    // The job hands each sample over on the GUI thread, so the signal reaches _deliver directly.
    connect(this, &SystemOverviewMonitor::ready, this, &SystemOverviewMonitor::_deliver);

    fast_timer = new QTimer(this);
    fast_timer->setInterval(FAST_INTERVAL_MS);
    connect(fast_timer, &QTimer::timeout, this, &SystemOverviewMonitor::update_fast);

    m_job = std::make_unique<BackgroundJob>(this, QStringLiteral("ZARUZA-Metrics"));
    const bool started = m_job->start([this](JobControl& control) {
        m_sampler->prime();
        while (control.wait_for_wake()) {
            // take_round never throws; a failed round still answers, with the empty sample, so
            // the GUI side clears its pending flag and keeps asking.
            const MetricsSample sample = m_sampler->take_round();
            if (control.stop_requested())
                break;
            control.deliver([this, sample] { emit ready(sample); });
        }
        m_sampler->release();
    });
    if (!started) {
        // Without its thread the monitor simply never delivers; the window still works.
        m_stopped = true;
        return;
    }
    fast_timer->start();
    update_fast();
}

SystemOverviewMonitor::~SystemOverviewMonitor()
{
    stop();
    m_job->join();
}

void SystemOverviewMonitor::update_fast()
{
    if (m_stopped || _pending)
        return;
    _pending = true;
    m_job->wake();
}

void SystemOverviewMonitor::stop()
{
    if (fast_timer)
        fast_timer->stop();
    m_stopped = true;
    if (m_job)
        m_job->request_stop();  // wakes the thread so that it sees the stop
}

void SystemOverviewMonitor::_deliver(const MetricsSample& sample)
{
    // Cleared first, so a failing callback never blocks the next request.
    _pending = false;
    if (m_stopped || !m_callback)
        return;
    try {
        m_callback(sample);
    } catch (...) {
        // A failing consumer must not take the event loop down; the next sample comes anyway.
    }
}

}  // namespace zaruza
