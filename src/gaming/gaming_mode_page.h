#pragma once

#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "monitoring/metrics_sample.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace zaruza {

class BoostPage;

// The Gaming Mode page. This version shows its title only: it holds no session, scans no
// games and records the calls it receives.
class GamingModePage : public QWidget {
    Q_OBJECT

public:
    GamingModePage(BoostPage* boost_page, const Settings& preferences, QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);
    void update_metrics(const MetricsSample& values);
    bool is_active() const { return false; }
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
    QStringList calls;

private:
    QLabel* m_title = nullptr;
};

}  // namespace zaruza
