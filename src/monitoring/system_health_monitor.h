#pragma once

#include "monitoring/health_result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace zaruza::platform {
struct Platform;
}

namespace zaruza {

class BackgroundJob;

// Health monitor: checks the system 700 ms after start() and then every INTERVAL_MS (counted
// from start(), not from the end of a check), and hands each health result to the callback
// on the GUI thread. A check runs on a thread of its own ("ZARUZA-SystemHealth"), one at a
// time: it probes the Windows status and scores it together with the load samples that the
// sample provider returned on the GUI thread when the check began. The platform in use at
// construction serves every check.
class SystemHealthMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int INTERVAL_MS = 1800000;
    static constexpr int FIRST_CHECK_DELAY_MS = 700;

    using Callback = std::function<void(const HealthResult&)>;
    using SampleProvider = std::function<std::vector<LoadSample>()>;

    SystemHealthMonitor(Callback callback, SampleProvider sample_provider, QObject* parent = nullptr);
    // Stops the monitor, ends a status script that still runs and waits for the check thread.
    ~SystemHealthMonitor() override;

    void start();
    // No callback follows; a running check is neither waited for nor interrupted. Calling it
    // again does nothing.
    void stop();
    // Starts one check unless stopped or one is already running.
    void scan();

    bool is_started() const { return m_started; }
    bool is_stopped() const { return m_stopped.load(); }
    bool is_busy() const { return _busy; }

    // Shorter timings for tests; call before start().
    void set_schedule(int first_check_delay_ms, int interval_ms, int probe_timeout_ms);

    // Scores load samples and a Windows status with the platform in use.
    static HealthResult assess(const std::vector<LoadSample>& samples, const QJsonObject& windows_status);
    static QJsonObject _decode_output(const QByteArray& raw);

    QTimer* timer = nullptr;

signals:
    void ready(const zaruza::HealthResult& result);

private:
    void _deliver(const HealthResult& result);
    // Runs on the check thread; none when even the scoring failed.
    std::optional<HealthResult> _collect(const std::vector<LoadSample>& samples);

    Callback m_callback;
    SampleProvider m_sample_provider;
    std::shared_ptr<const platform::Platform> m_platform;
    bool m_started = false;
    bool _busy = false;  // GUI thread only
    int m_first_check_delay_ms = FIRST_CHECK_DELAY_MS;
    int m_probe_timeout_ms;
    std::atomic<bool> m_stopped{false};
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<BackgroundJob> m_job;  // the check thread; joined at destruction
};

}  // namespace zaruza
