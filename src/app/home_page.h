#pragma once

#include "core/texts.h"
#include "core/themes.h"
#include "monitoring/health_result.h"
#include "monitoring/metrics_sample.h"
#include "widgets/themed_page.h"

#include <QList>
#include <QWidget>

#include <deque>
#include <optional>
#include <vector>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zaruza {

class CircularMetric;
class FeatureCard;
struct CleanerResult;

// The home dashboard: the hero with the quick-scan button, the four feature cards and the
// four gauges, which also keep the recent load samples the health check scores.
class HomePage : public QWidget, public ThemedPage {
    Q_OBJECT

public:
    explicit HomePage(QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts) override;

    // Makes the card area at least as high as its two rows of cards and their gap, which the
    // rounding of scaled sizes may have made one pixel more than the scaled area.
    void fit_card_area();
    // Gives both card columns the same width, whatever the texts ask for.
    void normalize_card_widths();

    // A sample of the metrics monitor: the gauges show it and its CPU and RAM loads join the
    // samples of the last five minutes (clock: monotonic seconds).
    void update_overview(const MetricsSample& values, double clock);
    // A copy of the recent load samples, oldest first.
    std::vector<LoadSample> load_samples() const;

    // The quick-scan button shows "running" and is disabled while a quick scan runs.
    void set_quick_scan_running(bool running, const TextTable& texts);
    bool quick_scan_running() const { return m_quick_scan_running; }

    QVBoxLayout* home_layout = nullptr;
    QFrame* welcome = nullptr;
    QLabel* welcome_logo = nullptr;
    QLabel* welcome_title = nullptr;
    QLabel* welcome_sub = nullptr;
    QPushButton* quick = nullptr;
    QWidget* cards_host = nullptr;
    QGridLayout* cards_grid = nullptr;
    QList<FeatureCard*> cards;
    QFrame* overview = nullptr;
    QLabel* overview_title = nullptr;
    QList<CircularMetric*> metrics;

signals:
    void quick_scan_requested();
    void card_clicked(const QString& key);

private:
    bool m_quick_scan_running = false;
    std::deque<LoadSample> m_load_samples;
};

// The line the Cleaner page shows after a quick scan: the CPU load since the previous query,
// the memory load and the system drive's use, read from the platform in use. None for a
// cleaning run or when a reading fails.
std::optional<QString> quick_scan_summary(const CleanerResult& data, const TextTable& texts);

}  // namespace zaruza
