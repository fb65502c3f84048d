#pragma once

#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "monitoring/metrics_sample.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zaruza {

class BoostPage;

// The Gaming Mode page. This version shows its title only and scans no games; its session is
// a flag (`_session_active`) that shutdown clears, and it records the calls it receives.
// `_fail_shutdown` makes the restore fail the way a failed session-file write does.
class GamingModePage : public QWidget {
    Q_OBJECT

public:
    GamingModePage(BoostPage* boost_page, const Settings& preferences, QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);
    void update_metrics(const MetricsSample& values);
    bool is_active() const { return _session_active; }
    void shutdown();
    void _apply_profile(const QString& profile);
    void scan_games();

    BoostPage* boost_page = nullptr;
    Settings preferences;
    QString target_exe;
    bool _scan_busy = false;
    std::optional<MetricsSample> latest_metrics;
    std::optional<int> latest_gpu;
    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    bool _session_active = false;
    bool _fail_shutdown = false;
    QStringList calls;
    std::function<void(const QString&)> on_call;  // told of every recorded call

private:
    void _record(const QString& call);

    QLabel* m_title = nullptr;
};

}  // namespace zaruza
