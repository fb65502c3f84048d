#pragma once

#include "monitoring/metrics_sample.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

namespace zaruza::platform {
struct Platform;
}

namespace zaruza {

class BackgroundJob;
class MetricsSampler;

// Metrics monitor: measures CPU, RAM, GPU and storage about once a second on its own thread
// ("ZARUZA-Metrics") and hands each sample to the callback on the GUI thread. A one-second
// timer asks for a sample; while one is being taken, further ticks are dropped, so a slow
// measurement lowers the rate instead of piling up requests. It starts working when it is
// constructed; the platform in use at that moment serves its thread for its whole life.
class SystemOverviewMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int FAST_INTERVAL_MS = 1000;

    using Callback = std::function<void(const MetricsSample&)>;

    SystemOverviewMonitor(Callback callback, QObject* parent = nullptr);
    // Stops the monitor and waits for its thread, which ends at once when idle and otherwise
    // after the sample it is taking.
    ~SystemOverviewMonitor() override;

    // Asks for one sample unless stopped or one is already on its way.
    void update_fast();
    // Ends the sampling; no callback follows. Never waits. Calling it again does nothing.
    void stop();
    bool is_stopped() const { return m_stopped.load(); }
    bool is_pending() const { return _pending; }

    QTimer* fast_timer = nullptr;

signals:
    void ready(const zaruza::MetricsSample& sample);

private:
    void _deliver(const MetricsSample& sample);

    Callback m_callback;
    bool _pending = false;  // GUI thread only

    std::shared_ptr<const platform::Platform> m_platform;
    std::unique_ptr<MetricsSampler> m_sampler;  // sampling thread only once it runs
    std::atomic<bool> m_stopped{false};

    std::unique_ptr<BackgroundJob> m_job;  // last member: joined before anything above goes
};

}  // namespace zaruza
