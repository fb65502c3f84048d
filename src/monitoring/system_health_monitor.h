#pragma once

#include "monitoring/health_result.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace zaruza {

// Health monitor: checks the system 700 ms after start() and then every INTERVAL_MS, and
// hands each health result to the callback on the GUI thread. The sample provider is called
// on the GUI thread when a check starts and returns a copy of the recent load samples.
// This version runs no check yet; it offers the interface the main window uses.
class SystemHealthMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int INTERVAL_MS = 1800000;

    using Callback = std::function<void(const HealthResult&)>;
    using SampleProvider = std::function<std::vector<LoadSample>()>;

    SystemHealthMonitor(Callback callback, SampleProvider sample_provider, QObject* parent = nullptr);
    ~SystemHealthMonitor() override;

    void start();
    // No callback follows; a running check is not waited for. Calling it again does nothing.
    void stop();
    bool is_started() const { return m_started; }
    bool is_stopped() const { return m_stopped; }

signals:
    void ready(const zaruza::HealthResult& result);

private:
    void _deliver(const HealthResult& result);

    Callback m_callback;
    SampleProvider m_sample_provider;
    QTimer m_timer;
    bool m_started = false;
    bool m_stopped = false;
};

}  // namespace zaruza
