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

#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zaruza {

class BoostPage;
class CleanerPage;
class DebloatPage;
class DebloatWindow;
class GamingModePage;
class HealthCard;
class HomePage;
class InfoPage;
class LanguageButton;
class LogoWidget;
class ProcessManagerPage;
class ProcessManagerWindow;
class SettingsPage;
class SidebarNavRow;
class SystemHealthMonitor;
class SystemOverviewMonitor;
class ThemedPage;
class ThemeButton;
class WindowControls;
struct CleanerResult;

// The one main window: sidebar, header and page stack (the home dashboard is a page of its
// own, HomePage). It reads the settings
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

    // Home dashboard (HomePage does the work).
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

    // Every page of the stack, then the tool windows that are open: what the theme and
    // language pass walks.
    QList<ThemedPage*> themed_pages() const;

    // True while a request to close waits for a running Debloat removal (closeEvent).
    bool close_waits_for_removal() const { return m_close_waits_for_removal; }

    // State.
    Settings preferences;
    QString theme;
    QString lang;
    QString current_page_key;
    std::optional<QPoint> _drag_pos;
    QPointer<DebloatWindow> debloat_window;
    QPointer<ProcessManagerWindow> process_window;
    SystemOverviewMonitor* system_overview_monitor = nullptr;
    SystemHealthMonitor* system_health_monitor = nullptr;
    QPointer<MainWindow> _replacement_window;

    // Sidebar and header.
    QFrame* sidebar = nullptr;
    QList<SidebarNavRow*> nav_buttons;
    QPushButton* donate_btn = nullptr;
    HealthCard* health = nullptr;
    QLabel* page_title = nullptr;
    WindowControls* controls = nullptr;
    QStackedWidget* stack = nullptr;

    // Pages.
    HomePage* home = nullptr;
    CleanerPage* cleaner_page = nullptr;
    BoostPage* boost_page = nullptr;
    DebloatPage* debloat_page = nullptr;
    ProcessManagerPage* process_page = nullptr;
    GamingModePage* gaming_page = nullptr;
    SettingsPage* settings_page = nullptr;
    InfoPage* info_page = nullptr;

signals:
    // The window has closed: its shutdown steps have run.
    void closed();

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
    QWidget* _build_sidebar(QWidget* parent);
    QWidget* _build_header(QWidget* parent);
    void _build_pages(QWidget* parent);
    void _apply_frame(const ThemeColors& c, const TextTable& t);
    void _mark_nav_rows(const QString& key);
    // Shows a tool's launcher page as the current page; its window is opened by the caller.
    void _show_tool_page(const QString& key, QWidget* page);
    void _recreate_for_scale();
    // Finishes a close that waited for the removal, once the removal has reported.
    void _finish_held_close();

    QVBoxLayout* m_root = nullptr;
    LogoWidget* m_logo = nullptr;
    QWidget* m_header = nullptr;
    LanguageButton* m_language = nullptr;
    QFrame* m_theme_group = nullptr;
    ThemeButton* m_sun = nullptr;
    ThemeButton* m_moon = nullptr;
    ThemeButton* m_sig = nullptr;
    // Adapters for pages that do not offer the page contract themselves yet.
    QList<ThemedPage*> m_pages;
    bool m_close_waits_for_removal = false;
    double m_close_held_at = 0.0;  // monotonic seconds, when the close began to wait
};

// The application's current main window (the newest one), or nullptr.
MainWindow* current_main_window();
void set_current_main_window(MainWindow* window);

}  // namespace zaruza
