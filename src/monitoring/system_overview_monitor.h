#pragma once

#include "monitoring/metrics_sample.h"

#include <QObject>

#include <functional>

namespace zaruza {

// Metrics monitor: measures CPU, RAM, GPU and storage about once a second and hands each
// sample to the callback on the GUI thread. It starts working when it is constructed.
// This version measures nothing yet; it offers the interface the main window uses.
class SystemOverviewMonitor : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const MetricsSample&)>;

    SystemOverviewMonitor(Callback callback, QObject* parent = nullptr);
    ~SystemOverviewMonitor() override;

    // Ends the sampling; no callback follows. Never waits. Calling it again does nothing.
    void stop();
    bool is_stopped() const { return m_stopped; }

signals:
    void ready(const zaruza::MetricsSample& sample);

private:
    void _deliver(const MetricsSample& sample);

    Callback m_callback;
    bool m_stopped = false;
};

}  // namespace zaruza
