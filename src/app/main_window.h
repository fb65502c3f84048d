#pragma once

#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "monitoring/health_result.h"
#include "monitoring/metrics_sample.h"

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <deque>
#include <optional>
#include <vector>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zaruza {

class BoostPage;
class CircularMetric;
class CleanerPage;
class DebloatPage;
class DebloatWindow;
class FeatureCard;
class GamingModePage;
class IconLabel;
class InfoPage;
class LanguageButton;
class LogoWidget;
class ProcessManagerPage;
class ProcessManagerWindow;
class SettingsPage;
class SidebarNavRow;
class SystemHealthMonitor;
class SystemOverviewMonitor;
class ThemeButton;
class WindowControls;
struct CleanerResult;

// The one main window: sidebar, header, page stack and home dashboard. It reads the settings
// file itself and fixes the UI scale from it before any of its widgets exists. Tool windows
// read its "theme" and "lang" properties.
class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QString theme MEMBER theme)
    Q_PROPERTY(QString lang MEMBER lang)

public:
    MainWindow();
    ~MainWindow() override;

    // Navigation and live switching.
    void select_nav(const QString& key);
    void set_lang(const QString& code);
    void set_theme(const QString& name);
    void apply_preferences(Settings values);

    // Rendering of the current theme and language into the whole window.
    void apply_theme();

    // Home dashboard.
    void build_home();
    void _normalize_home_card_widths();
    void _home_card_clicked(const QString& key);
    void run_quick_scan();
    void _quick_scan_done(const CleanerResult& data);
    void _quick_scan_failed(const QString& message);
    void _update_system_overview(const MetricsSample& values);

    // Health card.
    void _update_system_health(const HealthResult& result);
    void _render_system_health();

    // Tool windows, donation and contact.
    void open_process_window();
    void open_debloat_window();
    void _sync_process_window();
    void _sync_debloat_window();
    void _open_donation();
    void _open_contact();

    // Layout corrections.
    void _align_info_footer();
    void _align_settings_footer();
    void _position_window_controls();

    // A copy of the recent load samples, oldest first, for the health monitor.
    std::vector<LoadSample> load_samples() const;

    // The page of a navigation key, or nullptr for a key that is not one.
    QWidget* page_for(const QString& key) const;

    // State.
    Settings preferences;
    QString theme;
    QString lang;
    QString current_page_key;
    std::optional<QPoint> _drag_pos;
    QPointer<DebloatWindow> debloat_window;
    QPointer<ProcessManagerWindow> process_window;
    bool _quick_scan_running = false;
    HealthResult _health_result;
    std::deque<LoadSample> _health_samples;
    SystemOverviewMonitor* system_overview_monitor = nullptr;
    SystemHealthMonitor* system_health_monitor = nullptr;
    QPointer<MainWindow> _replacement_window;

    // Frame, sidebar and header.
    QVBoxLayout* root = nullptr;
    QHBoxLayout* body_root = nullptr;
    QFrame* sidebar = nullptr;
    LogoWidget* logo = nullptr;
    QList<SidebarNavRow*> nav_buttons;
    QPushButton* donate_btn = nullptr;
    QFrame* health = nullptr;
    IconLabel* health_icon = nullptr;
    QLabel* health_label = nullptr;
    QLabel* health_good = nullptr;
    QLabel* page_title = nullptr;
    LanguageButton* language = nullptr;
    QFrame* theme_group = nullptr;
    ThemeButton* sun = nullptr;
    ThemeButton* moon = nullptr;
    ThemeButton* sig = nullptr;
    WindowControls* controls = nullptr;
    QStackedWidget* stack = nullptr;

    // Pages.
    QWidget* home = nullptr;
    CleanerPage* cleaner_page = nullptr;
    BoostPage* boost_page = nullptr;
    DebloatPage* debloat_page = nullptr;
    ProcessManagerPage* process_page = nullptr;
    GamingModePage* gaming_page = nullptr;
    SettingsPage* settings_page = nullptr;
    InfoPage* info_page = nullptr;

    // Home page.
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Reads the settings file and fixes the UI scale; runs before the base class exists.
    static Settings _prepare_preferences();
    explicit MainWindow(Settings prepared);

    void _build();
    void _mark_nav_rows(const QString& key);
    // Shows a tool's launcher page as the current page; its window is opened by the caller.
    void _show_tool_page(const QString& key, QWidget* page);
    void _fit_health_state(const QString& text);
    void _recreate_for_scale();
};

// The application's current main window (the newest one), or nullptr.
MainWindow* current_main_window();
void set_current_main_window(MainWindow* window);

}  // namespace zaruza
