#include "monitoring/system_health_monitor.h"

#include "monitoring/health_assessment.h"
#include "monitoring/status_probe.h"
#include "monitoring/thread_name.h"
#include "platform/platform.h"

#include <QTimer>

#include <cstdio>
#include <optional>

namespace zaruza {

SystemHealthMonitor::SystemHealthMonitor(Callback callback, SampleProvider sample_provider, QObject* parent)
    : QObject(parent), m_callback(std::move(callback)), m_sample_provider(std::move(sample_provider)),
      m_platform(platform::current()), m_probe_timeout_ms(STATUS_PROBE_TIMEOUT_MS)
{
    qRegisterMetaType<HealthResult>();
    connect(this, &SystemHealthMonitor::ready, this, &SystemHealthMonitor::_deliver, Qt::QueuedConnection);
    timer = new QTimer(this);
    timer->setInterval(INTERVAL_MS);
    connect(timer, &QTimer::timeout, this, &SystemHealthMonitor::scan);
}

SystemHealthMonitor::~SystemHealthMonitor()
{
    stop();
    m_cancel->store(true);
    if (_thread.joinable())
        _thread.join();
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
    // The previous check has delivered (or given up) by now; its thread is ending or ended.
    if (_thread.joinable())
        _thread.join();
    try {
        _thread = std::thread([this, samples = std::move(samples)]() mutable { _collect_and_emit(std::move(samples)); });
    } catch (const std::exception& error) {
        // Leaving the flag set would silence every later check.
        std::fprintf(stderr, "zaruza: the health check thread could not start: %s\n", error.what());
        _busy = false;
    }
}

void SystemHealthMonitor::_collect_and_emit(std::vector<LoadSample> samples)
{
    set_current_thread_name("ZARUZA-SystemHealth");
    std::optional<HealthResult> result;
    try {
        const QJsonObject status = probe_windows_status(*m_platform, m_cancel, m_probe_timeout_ms);
        result = assess_health(samples, status, *m_platform);
    } catch (...) {
        try {
            result = assess_health(samples, QJsonObject(), *m_platform);
        } catch (...) {
        }
    }
    if (!result) {
        // Nothing to show; free the monitor for the next check on the GUI thread.
        QMetaObject::invokeMethod(this, [this] { _busy = false; }, Qt::QueuedConnection);
        return;
    }
    if (!m_stopped)
        emit ready(*result);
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
