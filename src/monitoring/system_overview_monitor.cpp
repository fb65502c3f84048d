#include "monitoring/system_overview_monitor.h"

#include "monitoring/metrics_sampler.h"
#include "monitoring/thread_name.h"
#include "platform/platform.h"

#include <QTimer>

#include <cstdio>

namespace zaruza {

SystemOverviewMonitor::SystemOverviewMonitor(Callback callback, QObject* parent)
    : QObject(parent), m_callback(std::move(callback)), m_platform(platform::current()),
      m_sampler(std::make_unique<MetricsSampler>(m_platform))
{
    qRegisterMetaType<MetricsSample>();
    connect(this, &SystemOverviewMonitor::ready, this, &SystemOverviewMonitor::_deliver, Qt::QueuedConnection);

    fast_timer = new QTimer(this);
    fast_timer->setInterval(FAST_INTERVAL_MS);
    connect(fast_timer, &QTimer::timeout, this, &SystemOverviewMonitor::update_fast);

    try {
        m_thread = std::thread([this] { _run(); });
    } catch (const std::exception& error) {
        // Without its thread the monitor simply never delivers; the window still works.
        std::fprintf(stderr, "zaruza: the metrics thread could not start: %s\n", error.what());
        m_stopped = true;
        return;
    }
    fast_timer->start();
    update_fast();
}

SystemOverviewMonitor::~SystemOverviewMonitor()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

void SystemOverviewMonitor::update_fast()
{
    if (m_stopped || _pending)
        return;
    _pending = true;
    {
        std::lock_guard lock(m_mutex);
        _requested = true;
    }
    m_wake.notify_one();
}

void SystemOverviewMonitor::stop()
{
    if (fast_timer)
        fast_timer->stop();
    m_stopped = true;
    {
        std::lock_guard lock(m_mutex);
        _requested = true;  // wakes the thread so that it sees the stop
    }
    m_wake.notify_one();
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

void SystemOverviewMonitor::_run()
{
    set_current_thread_name("ZARUZA-Metrics");
    m_sampler->prime();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return _requested; });
            _requested = false;
        }
        if (m_stopped)
            break;
        // take_round never throws; a failed round still answers, with the empty sample, so the
        // GUI side clears its pending flag and keeps asking.
        const MetricsSample sample = m_sampler->take_round();
        if (m_stopped)
            break;
        try {
            emit ready(sample);
        } catch (...) {
            // Only an exhausted memory gets here; the thread carries on.
        }
    }
    m_sampler->release();
}

}  // namespace zaruza
