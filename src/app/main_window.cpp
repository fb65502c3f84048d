#include "app/main_window.h"

#include "app/health_card.h"
#include "app/home_page.h"
#include "app/startup.h"
#include "boost/boost_page.h"
#include "cleaner/cleaner_page.h"
#include "core/fonts.h"
#include "core/paths.h"
#include "core/ui_scale.h"
#include "debloat/debloat_page.h"
#include "debloat/debloat_window.h"
#include "gaming/gaming_mode_page.h"
#include "monitoring/metrics_sampler.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"
#include "pages/contact_dialog.h"
#include "pages/info_page.h"
#include "pages/settings_page.h"
#include "pages/support_addresses.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "platform/stats.h"
#include "processes/process_manager_page.h"
#include "processes/process_manager_window.h"
#include "widgets/geometry.h"
#include "widgets/icon_label.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/text_fitting.h"
#include "widgets/widget_fonts.h"
#include "widgets/window_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace zaruza {
namespace {

// The pages that may be reopened at start; the two tool-window launchers never are.
const QStringList& REMEMBERED_KEYS()
{
    static const QStringList keys{QStringLiteral("home"),   QStringLiteral("cleaner"),  QStringLiteral("boost"),
                                  QStringLiteral("gaming"), QStringLiteral("settings"), QStringLiteral("about")};
    return keys;
}

bool self_test_requested() { return QCoreApplication::arguments().contains(QStringLiteral("--self-test")); }

double monotonic_seconds() { return zaruza::monotonic_seconds(*platform::current()); }

// One action of the user can reach the window as two requests to close: a double click on the
// close button, a terminal's hang-up that the shell passes on as well, a logout's SIGTERM with
// its SIGHUP. Those that come this soon after the request that was held are that same request;
// only a later one, made once the window has said that it waits, cuts a Debloat removal.
constexpr double SAME_CLOSE_REQUEST_S = 1.0;

// Runs one shutdown step; a failure is reported and the sequence goes on, so one failing
// restore never leaves the others undone or the window unclosable.
template <class F>
void guarded(const char* what, F&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ZARUZA: %s failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "ZARUZA: %s failed\n", what);
    }
}

QPointer<MainWindow> g_current_window;

}  // namespace

MainWindow* current_main_window() { return g_current_window.data(); }
void set_current_main_window(MainWindow* window) { g_current_window = window; }

Settings MainWindow::_prepare_preferences()
{
    Settings prepared = load_settings();
    set_ui_scale_mode(prepared.contains("ui_scale") ? prepared.text("ui_scale") : QStringLiteral("standard"));
    return prepared;
}

MainWindow::MainWindow() : MainWindow(_prepare_preferences()) {}

MainWindow::MainWindow(Settings prepared) : QMainWindow(nullptr), preferences(std::move(prepared))
{
    load_bundled_fonts();
    theme = preferences.contains("theme") ? preferences.text("theme") : QStringLiteral("light");
    lang = preferences.contains("language") ? preferences.text("language") : QStringLiteral("ita");
    setLayoutDirection(apply_language_direction(lang));
    // The scale may have changed since start-up (a rebuild for a new scale): every widget
    // that keeps the application font must take the new size, as at a fresh start.
    apply_application_font();
    current_page_key = QStringLiteral("home");

    setWindowTitle(QStringLiteral("ZARUZA — SYSTEM OPTIMIZER v") + APP_VERSION);
    setWindowIcon(QIcon(paths().LOGO));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_NoSystemBackground, true);
    resize(ui_px(488), ui_px(761));
    setMinimumSize(ui_px(488), ui_px(761));

    _drag_pos.reset();

    _build();
    apply_theme();
    apply_geometry_scale(centralWidget(), UI_SCALE());
    // The row icons were sized in scaled pixels already and must not be scaled twice; the
    // health icon is drawn again at the size its label now has.
    for (SidebarNavRow* row : nav_buttons)
        row->setIconSize(QSize(ui_px(21), ui_px(21)));
    health->icon->icon_size = health->icon->width();
    _render_system_health();

    const QString& mode = UI_SCALE_MODE();
    home->home_layout->setContentsMargins(0, 0, 0, mode == u"compact" ? 3 : mode == u"large" ? 5 : 2);
    if (mode == u"large") {
        if (QLayout* layout = settings_page->layout()) {
            QMargins m = layout->contentsMargins();
            m.setBottom(m.bottom() + 1);
            layout->setContentsMargins(m);
        }
    }
    if (mode == u"compact")
        home->overview->setFixedHeight(home->overview->minimumHeight() + 1);
    home->fit_card_area();

    QTimer::singleShot(0, this, [this] { _align_settings_footer(); });
    QTimer::singleShot(0, this, [this] { _align_info_footer(); });

    // The quick-scan summary measures the CPU load since the previous query on this thread;
    // a first query here makes the first summary cover the time since the window was built.
    prime_cpu_reading(*platform::current());
    system_overview_monitor =
        new SystemOverviewMonitor([this](const MetricsSample& sample) { _update_system_overview(sample); }, this);
    system_health_monitor = new SystemHealthMonitor(
        [this](const HealthResult& result) { _update_system_health(result); }, [this] { return load_samples(); }, this);
    system_health_monitor->start();

    const bool remember = !preferences.contains("remember_last_page") || preferences.flag("remember_last_page");
    const QString last_page =
        preferences.contains("last_page") ? preferences.text("last_page") : QStringLiteral("home");
    if (remember && REMEMBERED_KEYS().contains(last_page))
        QTimer::singleShot(0, this, [this, last_page] { select_nav(last_page); });
}

MainWindow::~MainWindow()
{
    // The monitors are children and go with the window; stop them first so that nothing they
    // still deliver reaches a half-destroyed window.
    if (system_overview_monitor)
        system_overview_monitor->stop();
    if (system_health_monitor)
        system_health_monitor->stop();
}

// ---------------------------------------------------------------------------------------
// Home dashboard and health card (HomePage and HealthCard do the work)

void MainWindow::build_home()
{
    // The home page builds itself; this only hooks it to the window.
    connect(home, &HomePage::quick_scan_requested, this, [this] { run_quick_scan(); });
    connect(home, &HomePage::card_clicked, this, [this](const QString& key) { _home_card_clicked(key); });
}

void MainWindow::_normalize_home_card_widths()
{
    if (home)
        home->normalize_card_widths();
}

void MainWindow::_home_card_clicked(const QString& key)
{
    if (key == u"cleaner")
        run_quick_scan();
    else if (key == u"boost" || key == u"gaming" || key == u"debloat")
        select_nav(key);
}

void MainWindow::run_quick_scan()
{
    if (cleaner_page->worker_thread) {
        select_nav(QStringLiteral("cleaner"));
        return;
    }
    home->set_quick_scan_running(true, TEXTS().at(lang));
    select_nav(QStringLiteral("cleaner"));
    QTimer::singleShot(0, this, [this] {
        if (cleaner_page)
            cleaner_page->start(false);
    });
}

void MainWindow::_quick_scan_done(const CleanerResult& data)
{
    if (!home->quick_scan_running())
        return;
    const TextTable& t = TEXTS().at(lang);
    home->set_quick_scan_running(false, t);
    if (const auto summary = quick_scan_summary(data, t))
        cleaner_page->status->setText(*summary);
}

void MainWindow::_quick_scan_failed(const QString&)
{
    if (home->quick_scan_running())
        home->set_quick_scan_running(false, TEXTS().at(lang));
}

void MainWindow::_update_system_overview(const MetricsSample& values)
{
    home->update_overview(values, monotonic_seconds());
    if (gaming_page)
        gaming_page->update_metrics(values);
}

std::vector<LoadSample> MainWindow::load_samples() const
{
    return home ? home->load_samples() : std::vector<LoadSample>();
}

void MainWindow::_update_system_health(const HealthResult& result)
{
    if (!health->take_result(result))
        return;
    _render_system_health();
    // The render gives the card's inner widgets empty tool tips, and a result can come after
    // the window fitted its texts (a first check that ends late): a caption the fitting
    // shortened gets its whole text back as tip, once the card has laid out the new state, as
    // the window's own pass does.
    QTimer::singleShot(0, this, [this] { fit_single_line_texts(health); });
}

void MainWindow::_render_system_health()
{
    if (health)
        health->render(THEMES().at(theme), TEXTS().at(lang));
}

// ---------------------------------------------------------------------------------------
// Navigation and live switching

QWidget* MainWindow::page_for(const QString& key) const
{
    if (key == u"home")
        return home;
    if (key == u"cleaner")
        return cleaner_page;
    if (key == u"boost")
        return boost_page;
    if (key == u"debloat")
        return debloat_page;
    if (key == u"process")
        return process_page;
    if (key == u"gaming")
        return gaming_page;
    if (key == u"settings")
        return settings_page;
    if (key == u"about")
        return info_page;
    return nullptr;
}

void MainWindow::_mark_nav_rows(const QString& key)
{
    for (SidebarNavRow* row : nav_buttons) {
        const bool selected = row->property("nav_key").toString() == key;
        row->setProperty("selected", selected);
        row->setSelected(selected);
        row->style()->unpolish(row);
        row->style()->polish(row);
    }
}

void MainWindow::select_nav(const QString& key)
{
    current_page_key = key;
    _mark_nav_rows(key);
    QWidget* page = page_for(key);
    stack->setCurrentWidget(page ? page : home);
    if (key == u"debloat")
        open_debloat_window();
    else if (key == u"process")
        open_process_window();
    else if (key == u"about")
        QTimer::singleShot(0, this, [this] { _align_info_footer(); });
    page_title->setText(page ? TEXTS().at(lang)[key] : QString());

    const bool remember = !preferences.contains("remember_last_page") || preferences.flag("remember_last_page");
    if (!self_test_requested() && remember && REMEMBERED_KEYS().contains(key)
        && !(preferences.contains("last_page") && preferences.values["last_page"].is_string()
             && preferences.text("last_page") == key)) {
        preferences.set("last_page", key);
        (void)save_settings(preferences);  // a failed write only means the page is not remembered
    }
}

void MainWindow::set_lang(const QString& code)
{
    if (!TEXTS().contains(code))
        return;
    lang = code;
    setLayoutDirection(apply_language_direction(lang));
    QTimer::singleShot(0, this, [this] { _position_window_controls(); });
    SettingsPage::_set_combo(settings_page->language_combo, lang);
    settings_page->status_kind = QStringLiteral("normal");
    apply_theme();
    QTimer::singleShot(0, this, [this] { _align_settings_footer(); });
    QTimer::singleShot(0, this, [this] { _align_info_footer(); });
}

void MainWindow::set_theme(const QString& name)
{
    if (!THEMES().find(name))
        return;
    theme = name;
    if (QAbstractButton* button = settings_page->theme_buttons.value(name))
        button->setChecked(true);
    apply_theme();
    QTimer::singleShot(0, this, [this] { _align_settings_footer(); });
    QTimer::singleShot(0, this, [this] { _align_info_footer(); });
}

void MainWindow::apply_preferences(Settings values)
{
    const QString old_scale =
        preferences.contains("ui_scale") ? preferences.text("ui_scale") : QStringLiteral("standard");
    const QString new_scale = values.contains("ui_scale") ? values.text("ui_scale") : QStringLiteral("standard");
    const TextTable& t = TEXTS().at(lang);
    if (new_scale != old_scale && gaming_page->is_active()) {
        settings_page->show_status(t[QStringLiteral("gaming_scale_error")], QStringLiteral("error"));
        return;
    }
    // The rebuild releases this window and its Debloat window with it, which waits for a
    // running removal: the program would freeze until PowerShell ends and the outcome would
    // go with the window. The scale waits until the removal has reported.
    if (new_scale != old_scale && debloat_window && debloat_window->removal_running()) {
        settings_page->show_status(t[QStringLiteral("debloat_scale_error")], QStringLiteral("error"));
        return;
    }
    values.set("last_page", QStringLiteral("settings"));
    const WriteResult written = save_settings(values);
    if (!written) {
        settings_page->show_status(
            fill(t[QStringLiteral("settings_save_error")], {{QStringLiteral("error"), written.error}}),
            QStringLiteral("error"));
        return;
    }
    preferences = values;
    if (new_scale != old_scale) {
        _recreate_for_scale();
        return;
    }
    const QString new_theme = values.text("theme");
    const QString new_lang = values.text("language");
    if (THEMES().find(new_theme))
        theme = new_theme;
    if (TEXTS().contains(new_lang))
        lang = new_lang;
    setLayoutDirection(apply_language_direction(lang));
    QTimer::singleShot(0, this, [this] { _position_window_controls(); });
    gaming_page->preferences = values;
    gaming_page->_apply_profile(values.contains("gaming_profile") ? values.text("gaming_profile")
                                                                  : QStringLiteral("recommended"));
    const bool auto_scan = !values.contains("auto_game_scan") || values.flag("auto_game_scan");
    if (auto_scan && gaming_page->target_exe.isEmpty() && !gaming_page->_scan_busy)
        gaming_page->scan_games();
    settings_page->load_values(values);
    settings_page->show_status(TEXTS().at(lang)[QStringLiteral("settings_saved")], QStringLiteral("success"));
    apply_theme();
}

void MainWindow::_recreate_for_scale()
{
    const QPoint position = frameGeometry().topLeft();
    MainWindow* replacement = nullptr;
    try {
        replacement = new MainWindow();
    } catch (const std::exception& e) {
        // The settings are saved; this window stays open and the new scale comes at the next start.
        std::fprintf(stderr, "ZARUZA: the window could not be rebuilt for the new scale: %s\n", e.what());
        return;
    }
    replacement->move(position);
    replacement->show();
    replacement->select_nav(QStringLiteral("settings"));
    set_current_main_window(replacement);
    _replacement_window = replacement;
    // This runs inside the Save handling of this very window: it is closed, and then released,
    // only once that handling has returned.
    QTimer::singleShot(0, this, [this] {
        close();
        deleteLater();
    });
}

// ---------------------------------------------------------------------------------------
// Layout corrections

void MainWindow::_align_info_footer()
{
    QLayout* layout = info_page ? info_page->layout() : nullptr;
    if (!layout || !info_page->copyright || stack->currentWidget() != info_page)
        return;
    layout->setContentsMargins(0, 0, 0, 2);
    layout->activate();
    const int health_bottom = health->mapToGlobal(health->rect().bottomLeft()).y();
    const int rights_bottom = info_page->copyright->mapToGlobal(info_page->copyright->rect().bottomLeft()).y();
    const int correction = std::max(0, rights_bottom - health_bottom);
    layout->setContentsMargins(0, 0, 0, 2 + correction);
    layout->activate();
}

void MainWindow::_align_settings_footer()
{
    QLayout* layout = settings_page ? settings_page->layout() : nullptr;
    if (!layout)
        return;
    layout->activate();
    const int health_bottom = health->mapToGlobal(health->rect().bottomLeft()).y();
    const int action_bottom = settings_page->save_btn->mapToGlobal(settings_page->save_btn->rect().bottomLeft()).y();
    const int delta = action_bottom - health_bottom;
    if (delta == 0)
        return;
    for (QPushButton* button : {settings_page->reset_btn, settings_page->save_btn})
        button->move(button->x(), button->y() - delta);
}

void MainWindow::_position_window_controls()
{
    if (!controls)
        return;
    const int x = layoutDirection() == Qt::RightToLeft ? ui_px(6) : std::max(0, width() - controls->width() - ui_px(6));
    controls->move(x, ui_px(3));
    controls->raise();
}

// ---------------------------------------------------------------------------------------
// Events

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A package removal cut half-way may leave the package half-removed. The first request to
    // close waits for it, with the window open and the Debloat window saying so, and the
    // window closes by itself once the removal has reported; a second, later request ends it.
    if (debloat_window && debloat_window->removal_running()) {
        if (!m_close_waits_for_removal) {
            m_close_waits_for_removal = true;
            debloat_window->close_after_removal();
            open_debloat_window();
            // From the moment the window says so: a request that arrived meanwhile is read
            // only now.
            m_close_held_at = monotonic_seconds();
            event->ignore();
            return;
        }
        if (monotonic_seconds() - m_close_held_at < SAME_CLOSE_REQUEST_S) {
            event->ignore();
            return;
        }
        guarded("ending the debloat removal", [this] { debloat_window->end_removal(); });
    }
    if (system_overview_monitor)
        guarded("stopping the metrics monitor", [this] { system_overview_monitor->stop(); });
    if (system_health_monitor)
        guarded("stopping the health monitor", [this] { system_health_monitor->stop(); });
    if (boost_page && boost_page->_foreground_timer)
        guarded("stopping the foreground watch", [this] { boost_page->_foreground_timer->stop(); });
    if (process_window)
        guarded("closing the process window", [this] { process_window->close(); });
    if (debloat_window)
        guarded("closing the debloat window", [this] { debloat_window->close(); });
    // The self-test closes its window at once: it must never restore or relaunch anything
    // that a session left behind.
    if (gaming_page && !self_test_requested())
        guarded("restoring the gaming session", [this] { gaming_page->shutdown(); });
    if (boost_page) {
        guarded("restoring the power plan", [this] { boost_page->restore_cpu_boost(); });
        guarded("restoring the GPU preference", [this] { boost_page->restore_gpu_boost(); });
        guarded("restoring the network settings", [this] { boost_page->restore_network_boost(); });
    }
    event->accept();
    emit closed();
}

void MainWindow::_finish_held_close()
{
    if (!m_close_waits_for_removal)
        return;
    // The outcome is drawn before the windows go, so that it is seen; the close itself runs
    // once the Debloat window's own handling of the outcome has returned.
    if (debloat_window && debloat_window->isVisible())
        debloat_window->repaint();
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            close();
    });
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    _position_window_controls();
    QTimer::singleShot(0, this, [this] { _normalize_home_card_widths(); });
    if (isMaximized()) {
        clearMask();
        return;
    }
    const int w = width();
    const int h = height();
    const int r = ui_px(12);
    QRegion shape = QRegion(r, 0, w - 2 * r, h).united(QRegion(0, r, w, h - 2 * r));
    shape = shape.united(QRegion(0, 0, 2 * r, 2 * r, QRegion::Ellipse));
    shape = shape.united(QRegion(w - 2 * r, 0, 2 * r, 2 * r, QRegion::Ellipse));
    shape = shape.united(QRegion(0, h - 2 * r, 2 * r, 2 * r, QRegion::Ellipse));
    shape = shape.united(QRegion(w - 2 * r, h - 2 * r, 2 * r, 2 * r, QRegion::Ellipse));
    setMask(shape);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    _sync_debloat_window();
    _sync_process_window();
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() <= 30) {
        _drag_pos = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (_drag_pos && (event->buttons() & Qt::LeftButton) && !isMaximized()) {
        move(event->globalPosition().toPoint() - *_drag_pos);
        event->accept();
        return;
    }
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    _drag_pos.reset();
    QMainWindow::mouseReleaseEvent(event);
}

}  // namespace zaruza
