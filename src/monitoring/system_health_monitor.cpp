#include "monitoring/system_health_monitor.h"

#include "core/background_job.h"
#include "monitoring/health_assessment.h"
#include "monitoring/status_probe.h"
#include "platform/platform.h"

#include <QTimer>

namespace zaruza {

SystemHealthMonitor::SystemHealthMonitor(Callback callback, SampleProvider sample_provider, QObject* parent)
    : QObject(parent), m_callback(std::move(callback)), m_sample_provider(std::move(sample_provider)),
      m_platform(platform::current()), m_probe_timeout_ms(STATUS_PROBE_TIMEOUT_MS)
{
    qRegisterMetaType<HealthResult>();
    // The job hands each result over on the GUI thread, so the signal reaches _deliver directly.
    connect(this, &SystemHealthMonitor::ready, this, &SystemHealthMonitor::_deliver);
    m_job = std::make_unique<BackgroundJob>(this, QStringLiteral("ZARUZA-SystemHealth"));
    timer = new QTimer(this);
    timer->setInterval(INTERVAL_MS);
    connect(timer, &QTimer::timeout, this, &SystemHealthMonitor::scan);
}

SystemHealthMonitor::~SystemHealthMonitor()
{
    stop();
    m_cancel->store(true);
    m_job->request_stop();
    m_job->join();
}

void SystemHealthMonitor::set_schedule(int first_check_delay_ms, int interval_ms, int probe_timeout_ms)
{
    m_first_check_delay_ms = first_check_delay_ms;
    timer->setInterval(interval_ms);
    m_probe_timeout_ms = probe_timeout_ms;
}

void SystemHealthMonitor::start()
{
    if (m_stopped || m_started)
        return;
    m_started = true;
    timer->start();
    QTimer::singleShot(m_first_check_delay_ms, this, &SystemHealthMonitor::scan);
}

void SystemHealthMonitor::stop()
{
    m_stopped = true;
    timer->stop();
}

void SystemHealthMonitor::scan()
{
    if (m_stopped || _busy)
        return;
    _busy = true;
    std::vector<LoadSample> samples;
    try {
        if (m_sample_provider)
            samples = m_sample_provider();
    } catch (...) {
        samples.clear();
    }
    // The previous check has delivered (or given up) by now, which is the last thing it
    // does; its thread may still be ending, so it is waited for.
    m_job->join();
    const bool started = m_job->start([this, samples = std::move(samples)](JobControl& control) {
        const std::optional<HealthResult> result = _collect(samples);
        if (!result) {
            // Nothing to show; free the monitor for the next check.
            control.deliver([this] { _busy = false; });
            return;
        }
        if (!m_stopped)
            control.deliver([this, result = *result] { emit ready(result); });
    });
    // Leaving the flag set would silence every later check.
    if (!started)
        _busy = false;
}

std::optional<HealthResult> SystemHealthMonitor::_collect(const std::vector<LoadSample>& samples)
{
    try {
        const QJsonObject status = probe_windows_status(*m_platform, m_cancel, m_probe_timeout_ms);
        return assess_health(samples, status, *m_platform);
    } catch (...) {
        try {
            return assess_health(samples, QJsonObject(), *m_platform);
        } catch (...) {
        }
    }
    return std::nullopt;
}

void SystemHealthMonitor::_deliver(const HealthResult& result)
{
    _busy = false;
    if (m_stopped || !m_callback)
        return;
    try {
        m_callback(result);
    } catch (...) {
        // A failing consumer must not take the event loop down.
    }
}

HealthResult SystemHealthMonitor::assess(const std::vector<LoadSample>& samples, const QJsonObject& windows_status)
{
    return assess_health(samples, windows_status, *platform::current());
}

QJsonObject SystemHealthMonitor::_decode_output(const QByteArray& raw) { return decode_status_output(raw); }

}  // namespace zaruza
