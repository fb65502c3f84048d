#include "app/main_window.h"

#include "app/health_card.h"
#include "app/main_window_sheets.h"
#include "boost/boost_page.h"
#include "cleaner/cleaner_page.h"
#include "core/fonts.h"
#include "core/geometry.h"
#include "core/icons.h"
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
#include "widgets/circular_metric.h"
#include "widgets/feature_card.h"
#include "widgets/icon_label.h"
#include "widgets/language_button.h"
#include "widgets/logo_widget.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/theme_button.h"
#include "widgets/window_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QStackedWidget>
#include <QStyle>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace zaruza {
namespace {

// Sidebar order; each key is also its page's text key and its icon's file name.
const QStringList& NAV_KEYS()
{
    static const QStringList keys{QStringLiteral("home"),    QStringLiteral("cleaner"), QStringLiteral("boost"),
                                  QStringLiteral("debloat"), QStringLiteral("process"), QStringLiteral("gaming"),
                                  QStringLiteral("settings"), QStringLiteral("about")};
    return keys;
}

// The pages that may be reopened at start; the two tool-window launchers never are.
const QStringList& REMEMBERED_KEYS()
{
    static const QStringList keys{QStringLiteral("home"),   QStringLiteral("cleaner"),  QStringLiteral("boost"),
                                  QStringLiteral("gaming"), QStringLiteral("settings"), QStringLiteral("about")};
    return keys;
}

QString nav_icon_path(const QString& key) { return icon_path(key + QStringLiteral(".svg")); }

bool self_test_requested() { return QCoreApplication::arguments().contains(QStringLiteral("--self-test")); }

double monotonic_seconds() { return zaruza::monotonic_seconds(*platform::current()); }

QString percent_text(double value) { return QString::number(round_half_even(value)); }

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
    _quick_scan_running = false;
    _health_result = HealthResult{};
    _health_samples.clear();

    _build();
    apply_theme();
    apply_geometry_scale(centralWidget(), UI_SCALE());
    // The row icons were sized in scaled pixels already and must not be scaled twice; the
    // health icon is drawn again at the size its label now has.
    for (SidebarNavRow* row : nav_buttons)
        row->setIconSize(QSize(ui_px(21), ui_px(21)));
    health_icon->icon_size = health_icon->width();
    _render_system_health();

    const QString& mode = UI_SCALE_MODE();
    home_layout->setContentsMargins(0, 0, 0, mode == u"compact" ? 3 : mode == u"large" ? 5 : 2);
    if (mode == u"large") {
        if (QLayout* layout = settings_page->layout()) {
            QMargins m = layout->contentsMargins();
            m.setBottom(m.bottom() + 1);
            layout->setContentsMargins(m);
        }
    }
    if (mode == u"compact")
        overview->setFixedHeight(overview->minimumHeight() + 1);

    QTimer::singleShot(0, this, [this] { _align_settings_footer(); });
    QTimer::singleShot(0, this, [this] { _align_info_footer(); });

    // The quick-scan summary measures the CPU load since the previous query on this thread;
    // a first query here makes the first summary cover the time since the window was built.
    prime_cpu_reading(*platform::current());
    system_overview_monitor = new SystemOverviewMonitor(
        [this](const MetricsSample& sample) { _update_system_overview(sample); }, this);
    system_health_monitor = new SystemHealthMonitor(
        [this](const HealthResult& result) { _update_system_health(result); }, [this] { return load_samples(); },
        this);
    system_health_monitor->start();

    const bool remember = !preferences.contains("remember_last_page") || preferences.flag("remember_last_page");
    const QString last_page = preferences.contains("last_page") ? preferences.text("last_page") : QStringLiteral("home");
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

std::vector<LoadSample> MainWindow::load_samples() const
{
    return std::vector<LoadSample>(_health_samples.begin(), _health_samples.end());
}

// ---------------------------------------------------------------------------------------
// Widget tree

void MainWindow::_build()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralRoot"));
    setCentralWidget(central);
    root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* body = new QWidget(central);
    // Qt 6.4 misplaces an icon push button's label in right-to-left direction (text at the
    // edge, icon in the middle) unless the sheet names the alignment; the buttons' own sheets
    // say nothing about it, so it comes from here (and from the home page for the quick scan).
    body->setStyleSheet(QStringLiteral("QPushButton#donateButton { text-align:center; }"));
    body_root = new QHBoxLayout(body);
    body_root->setContentsMargins(0, 0, 0, 10);
    body_root->setSpacing(0);

    sidebar = new QFrame(body);
    sidebar->setFixedWidth(165);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(8, 13, 8, 12);
    side->setSpacing(4);
    logo = new LogoWidget(sidebar);
    side->addWidget(logo);
    side->addSpacing(12);
    side->addSpacing(3);

    nav_buttons.clear();
    for (const QString& key : NAV_KEYS()) {
        if (key == u"process")
            side->addSpacing(8);
        else if (key == u"settings")
            side->addSpacing(12);
        auto* row = new SidebarNavRow(key, [this](const QString& k) { select_nav(k); }, sidebar);
        row->setProperty("nav_key", key);
        row->setIcon(svg_icon(nav_icon_path(key), QStringLiteral("#425A7C")));
        row->setIconSize(QSize(ui_px(21), ui_px(21)));
        row->setText(key);
        side->addWidget(row);
        nav_buttons.append(row);
    }
    side->addStretch(1);

    donate_btn = new QPushButton(sidebar);
    donate_btn->setObjectName(QStringLiteral("donateButton"));
    donate_btn->setFixedSize(140, 35);
    donate_btn->setIconSize(QSize(21, 21));
    donate_btn->setCursor(Qt::PointingHandCursor);
    connect(donate_btn, &QPushButton::clicked, this, [this] { _open_donation(); });
    side->addWidget(donate_btn, 0, Qt::AlignHCenter);
    side->addSpacing(6);

    health = new QFrame(sidebar);
    health->setFixedSize(140, 61);
    auto* card = new QHBoxLayout(health);
    card->setContentsMargins(12, 8, 8, 8);
    card->setSpacing(8);
    health_icon = new IconLabel(icon_path(QStringLiteral("health.svg")), 20, QStringLiteral("#000000"), health);
    health_icon->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    card->addWidget(health_icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    health_label = new QLabel(health);
    health_label->setTextFormat(Qt::PlainText);
    health_label->setFont(ui_font(8, QFont::DemiBold));
    health_good = new QLabel(health);
    health_good->setTextFormat(Qt::PlainText);
    health_good->setFont(ui_font(10, QFont::Bold));
    words->addWidget(health_label);
    words->addWidget(health_good);
    for (QWidget* w : {static_cast<QWidget*>(health_icon), static_cast<QWidget*>(health_label),
                       static_cast<QWidget*>(health_good)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    card->addLayout(words);
    side->addWidget(health, 0, Qt::AlignHCenter);

    body_root->addWidget(sidebar);

    auto* content = new QFrame(body);
    content->setObjectName(QStringLiteral("content"));
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(12, 25, 16, 3);
    content_layout->setSpacing(10);

    auto* header_host = new QFrame(content);
    header_host->setMinimumHeight(44);
    auto* header = new QHBoxLayout(header_host);
    header->setContentsMargins(0, 12, 0, 0);
    header->setSpacing(0);
    page_title = new QLabel(header_host);
    page_title->setTextFormat(Qt::PlainText);
    page_title->setMinimumWidth(0);
    page_title->setFixedWidth(0);
    page_title->setVisible(false);
    header->addWidget(page_title);
    header->addStretch(1);
    language = new LanguageButton(header_host);
    language->setObjectName(QStringLiteral("languageButton"));
    header->addWidget(language);
    header->addSpacing(7);

    theme_group = new QFrame(header_host);
    theme_group->setFixedHeight(32);
    auto* themes = new QHBoxLayout(theme_group);
    themes->setContentsMargins(0, 0, 0, 0);
    themes->setSpacing(0);
    sun = new ThemeButton(QStringLiteral("light"), theme_group);
    moon = new ThemeButton(QStringLiteral("dark"), theme_group);
    sig = new ThemeButton(QStringLiteral("signature"), theme_group);
    themes->addWidget(sun);
    themes->addWidget(moon);
    themes->addWidget(sig);
    connect(sun, &QToolButton::clicked, this, [this] { set_theme(QStringLiteral("light")); });
    connect(moon, &QToolButton::clicked, this, [this] { set_theme(QStringLiteral("dark")); });
    connect(sig, &QToolButton::clicked, this, [this] { set_theme(QStringLiteral("signature")); });
    header->addWidget(theme_group);
    content_layout->addWidget(header_host);

    controls = new WindowControls(this, [this] { return theme; }, central);
    controls->setFixedSize(87, 24);
    controls->move(0, 3);
    controls->raise();

    stack = new QStackedWidget(content);
    home = new QWidget;
    stack->addWidget(home);
    cleaner_page = new CleanerPage;
    stack->addWidget(cleaner_page);
    boost_page = new BoostPage;
    stack->addWidget(boost_page);
    debloat_page = new DebloatPage([this] { open_debloat_window(); });
    stack->addWidget(debloat_page);
    process_page = new ProcessManagerPage([this] { open_process_window(); });
    stack->addWidget(process_page);
    gaming_page = new GamingModePage(boost_page, preferences);
    stack->addWidget(gaming_page);
    settings_page = new SettingsPage(preferences);
    stack->addWidget(settings_page);
    info_page = new InfoPage;
    connect(info_page->contact_btn, &QPushButton::clicked, this, [this] { _open_contact(); });
    stack->addWidget(info_page);

    connect(settings_page, &SettingsPage::save_requested, this,
            [this](const Settings& values) { apply_preferences(values); });
    connect(settings_page->library_btn, &QPushButton::clicked, this, [this] { select_nav(QStringLiteral("gaming")); });
    content_layout->addWidget(stack, 1);

    build_home();

    connect(cleaner_page, &CleanerPage::scan_completed, this,
            [this](const CleanerResult& result) { _quick_scan_done(result); });
    connect(cleaner_page, &CleanerPage::scan_failed, this,
            [this](const QString& message) { _quick_scan_failed(message); });

    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    cleaner_page->apply(c, t);
    boost_page->apply(c, t);
    process_page->apply(c, t);
    gaming_page->apply(c, t);
    settings_page->apply(c, t);
    info_page->apply(c, t);

    body_root->addWidget(content, 1);
    root->addWidget(body, 1);
}

void MainWindow::build_home()
{
    home->setStyleSheet(QStringLiteral("QPushButton { text-align:center; }"));
    home_layout = new QVBoxLayout(home);
    home_layout->setContentsMargins(0, 0, 0, 2);
    home_layout->setSpacing(10);

    welcome = new QFrame(home);
    welcome->setFixedHeight(152);
    auto* welcome_layout = new QVBoxLayout(welcome);
    welcome_layout->setContentsMargins(13, 12, 13, 12);
    welcome_layout->setSpacing(7);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* logo_frame = new QFrame(welcome);
    logo_frame->setFixedSize(72, 72);
    logo_frame->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    auto* logo_layout = new QVBoxLayout(logo_frame);
    logo_layout->setContentsMargins(0, 0, 0, 0);
    welcome_logo = new QLabel(logo_frame);
    welcome_logo->setAlignment(Qt::AlignCenter);
    welcome_logo->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    logo_layout->addWidget(welcome_logo);
    row->addWidget(logo_frame);
    auto* text_column = new QVBoxLayout;
    text_column->setContentsMargins(0, 7, 0, 0);
    text_column->setSpacing(3);
    welcome_title = new QLabel(welcome);
    welcome_title->setTextFormat(Qt::PlainText);
    welcome_title->setFont(ui_font(11, QFont::Bold));
    welcome_sub = new QLabel(welcome);
    welcome_sub->setTextFormat(Qt::PlainText);
    welcome_sub->setFont(ui_font(8));
    welcome_sub->setWordWrap(true);
    text_column->addWidget(welcome_title);
    text_column->addWidget(welcome_sub);
    row->addLayout(text_column, 1);
    welcome_layout->addLayout(row, 1);
    quick = new QPushButton(welcome);
    quick->setFixedHeight(42);
    quick->setCursor(Qt::PointingHandCursor);
    connect(quick, &QPushButton::clicked, this, [this] { run_quick_scan(); });
    welcome_layout->addWidget(quick);

    cards_host = new QWidget(home);
    cards_host->setFixedHeight(354);
    cards_grid = new QGridLayout(cards_host);
    cards_grid->setContentsMargins(0, 0, 0, 0);
    cards_grid->setHorizontalSpacing(10);
    cards_grid->setVerticalSpacing(10);
    cards_grid->setColumnStretch(0, 1);
    cards_grid->setColumnStretch(1, 1);
    cards.clear();
    const QList<QPair<QString, QString>> card_keys{{QStringLiteral("cleaner"), QStringLiteral("cleaner.svg")},
                                                   {QStringLiteral("boost"), QStringLiteral("boost.svg")},
                                                   {QStringLiteral("debloat"), QStringLiteral("debloat.svg")},
                                                   {QStringLiteral("gaming"), QStringLiteral("gaming.svg")}};
    for (int i = 0; i < card_keys.size(); ++i) {
        auto* feature = new FeatureCard(card_keys[i].first, card_keys[i].second, cards_host);
        feature->setFixedHeight(172);
        cards_grid->addWidget(feature, i / 2, i % 2);
        connect(feature, &FeatureCard::clicked, this, [this](const QString& key) { _home_card_clicked(key); });
        cards.append(feature);
    }

    overview = new QFrame(home);
    overview->setFixedHeight(117);
    auto* overview_layout = new QVBoxLayout(overview);
    overview_layout->setContentsMargins(14, 10, 14, 10);
    overview_layout->setSpacing(5);
    overview_title = new QLabel(overview);
    overview_title->setTextFormat(Qt::PlainText);
    overview_title->setFont(ui_font(8, QFont::Bold));
    overview_layout->addWidget(overview_title);
    auto* gauges = new QHBoxLayout;
    gauges->setContentsMargins(0, 0, 0, 0);
    gauges->setSpacing(0);
    metrics.clear();
    // Every gauge starts at 0 until a real reading arrives: no figure is shown that was not
    // measured.
    for (const char* label : {"CPU", "RAM", "GPU", "Storage"}) {
        auto* gauge = new CircularMetric(QString::fromLatin1(label), 0, overview);
        gauges->addWidget(gauge);
        metrics.append(gauge);
    }
    overview_layout->addLayout(gauges, 1);

    home_layout->addWidget(welcome);
    home_layout->addWidget(cards_host);
    home_layout->addWidget(overview);
}

// ---------------------------------------------------------------------------------------
// Theme and texts

void MainWindow::apply_theme()
{
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    const QString& family = UI_FONT_FAMILY();

    setStyleSheet(window_sheet(c, family));
    controls->_apply(theme);
    sidebar->setStyleSheet(sidebar_sheet(c));
    logo->setStyleSheet(QStringLiteral("background:transparent;"));
    logo->setTheme(c);
    page_title->setText(t[current_page_key]);
    page_title->setStyleSheet(QStringLiteral("color:") + c.text + QStringLiteral("; background:transparent;"));
    language->apply(c, lang, [this](const QString& code) { set_lang(code); });
    process_page->apply(c, t);
    theme_group->setStyleSheet(QStringLiteral("QFrame { background:transparent; border:none; }"));
    sun->apply(c, theme == u"light");
    moon->apply(c, theme == u"dark");
    sig->apply(c, theme == u"signature");
    if (QWidget* page = page_for(current_page_key))
        stack->setCurrentWidget(page);
    if (debloat_window)
        debloat_window->apply_theme(theme, lang);
    if (process_window)
        process_window->apply_theme(theme, lang);

    welcome->setStyleSheet(card_sheet(c));
    QPixmap logo_pixmap(64, 64);
    logo_pixmap.fill(Qt::transparent);
    {
        QSvgRenderer renderer(svg_bytes(paths().LOGO));
        QPainter painter(&logo_pixmap);
        if (renderer.isValid())
            renderer.render(&painter, QRectF(0, 0, 64, 64));
    }
    welcome_logo->setPixmap(logo_pixmap);
    if (QWidget* holder = welcome_logo->parentWidget())
        holder->setStyleSheet(QStringLiteral("QFrame { background: transparent; border: none; }"));
    welcome_title->setText(t[QStringLiteral("welcome")]);
    welcome_title->setStyleSheet(label_sheet(c.text));
    welcome_sub->setText(t[QStringLiteral("running")]);
    welcome_sub->setStyleSheet(label_sheet(c.muted));

    quick->setIcon(svg_icon(icon_path(QStringLiteral("play.svg")), quick_foreground(theme)));
    quick->setText(_quick_scan_running ? t[QStringLiteral("quick_running")] : t[QStringLiteral("quick")]);
    quick->setStyleSheet(quick_sheet(c, theme, family));

    overview->setStyleSheet(card_sheet(c));
    overview_title->setText(t[QStringLiteral("overview")]);
    overview_title->setStyleSheet(label_sheet(c.text));

    for (FeatureCard* feature : cards)
        feature->apply(c, t);
    for (CircularMetric* gauge : metrics) {
        gauge->display_label = gauge->label == u"Storage" ? t[QStringLiteral("storage")] : gauge->label;
        gauge->setTheme(c);
    }

    cleaner_page->apply(c, t);
    boost_page->apply(c, t);
    debloat_page->apply(c, t);
    gaming_page->apply(c, t);
    settings_page->apply(c, t);
    info_page->apply(c, t);

    health->setStyleSheet(card_sheet(c));
    donate_btn->setText(t[QStringLiteral("support_zaruza")]);
    donate_btn->setIcon(svg_icon(icon_path(QStringLiteral("heart.svg")), support_accent(c, theme)));
    donate_btn->setStyleSheet(donate_sheet(c, family));
    health_label->setText(t[QStringLiteral("health")]);
    health_label->setStyleSheet(label_sheet(c.text));
    _render_system_health();

    const QString row_sheet = nav_row_sheet(c);
    const QString row_icon = nav_icon_color(c, theme);
    for (SidebarNavRow* row : nav_buttons) {
        const QString key = row->property("nav_key").toString();
        const bool selected = key == current_page_key;
        const QString nav_key = key + QStringLiteral("_nav");
        row->setText(t.contains(nav_key) ? t[nav_key] : t[key]);
        row->setIcon(svg_icon(nav_icon_path(key), row_icon));
        row->setIconSize(QSize(ui_px(21), ui_px(21)));
        row->setStyleSheet(row_sheet);
        row->setProperty("selected", selected);
        row->setSelected(selected);
        row->style()->unpolish(row);
        row->style()->polish(row);
    }

    apply_widget_font_family(this, lang);

    QTimer::singleShot(0, this, [this] { _align_info_footer(); });
    QTimer::singleShot(0, this, [this] {
        if (QWidget* central = centralWidget())
            fit_button_texts(central);
    });
    QTimer::singleShot(0, this, [this] { _normalize_home_card_widths(); });
}

// ---------------------------------------------------------------------------------------
// Health card

void MainWindow::_update_system_health(const HealthResult& result)
{
    // Only a finished check replaces what the card shows; anything else must never be
    // presented as a verdict, so the card keeps its current (initially checking) state.
    if (!result.is_finished_check())
        return;
    _health_result = result;
    _render_system_health();
}

void MainWindow::_render_system_health()
{
    if (!health_good)
        return;
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    const HealthCardView view = health_card_view(_health_result, c, t);
    _fit_health_state(view.text);
    health_good->setStyleSheet(QStringLiteral("color:") + view.color + QStringLiteral("; border:none;"));
    health_icon->setColor(view.color);
    health->setToolTip(view.tooltip);
    health_icon->setToolTip(QString());
    health_label->setToolTip(QString());
    health_good->setToolTip(QString());
    health->setStyleSheet(with_health_tooltip(health->styleSheet(), health_tooltip_style(view.color, c)));
}

void MainWindow::_fit_health_state(const QString& text)
{
    // The card has a fixed width; a long state word (such as the Italian "checking" text) is
    // set smaller, down to 7.5 points, then on two lines (down to 7 points), and only then shortened, so it is
    // never cut off. The tool tip always carries the full text.
    QFont font = health_good->font();
    font.setFamily(UI_FONT_FAMILY());
    QLayout* layout = health->layout();
    const QMargins margins = layout ? layout->contentsMargins() : QMargins();
    const int spacing = layout ? std::max(0, layout->spacing()) : 0;
    const int width = std::max(1, health->width() - margins.left() - margins.right() - health_icon->width() - spacing);
    const int height = health->height() - margins.top() - margins.bottom() - QFontMetrics(health_label->font()).height();
    const auto fits = [&](bool wrap) {
        const QFontMetrics metrics(font);
        if (!wrap)
            return metrics.horizontalAdvance(text) <= width;
        const QRect box = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text);
        return box.width() <= width && box.height() <= height;
    };
    for (const bool wrap : {false, true}) {
        for (double size = ui_pt(10); size >= (wrap ? 7.0 : 7.5); size -= 0.25) {
            font.setPointSizeF(size);
            if (fits(wrap)) {
                health_good->setFont(font);
                health_good->setWordWrap(wrap);
                health_good->setText(text);
                return;
            }
        }
    }
    font.setPointSizeF(7.5);
    health_good->setFont(font);
    health_good->setWordWrap(false);
    health_good->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
}

// ---------------------------------------------------------------------------------------
// Home dashboard

void MainWindow::_normalize_home_card_widths()
{
    if (!cards_host || cards_host->width() <= 0)
        return;
    const int available = cards_host->contentsRect().width() - cards_grid->horizontalSpacing();
    const int width = std::max(1, available >= 0 ? available / 2 : 0);
    for (FeatureCard* feature : cards)
        feature->setFixedWidth(width);
    cards_grid->setAlignment(Qt::AlignHCenter);
    cards_grid->invalidate();
    cards_grid->activate();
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
    _quick_scan_running = true;
    quick->setEnabled(false);
    quick->setText(TEXTS().at(lang)[QStringLiteral("quick_running")]);
    select_nav(QStringLiteral("cleaner"));
    QTimer::singleShot(0, this, [this] {
        if (cleaner_page)
            cleaner_page->start(false);
    });
}

void MainWindow::_quick_scan_done(const CleanerResult& data)
{
    if (!_quick_scan_running)
        return;
    _quick_scan_running = false;
    const TextTable& t = TEXTS().at(lang);
    quick->setEnabled(true);
    quick->setText(t[QStringLiteral("quick")]);
    if (data.clean)
        return;

    const auto platform = platform::current();
    if (!platform || !platform->stats)
        return;
    const auto cpu = platform->stats->cpuLoadSincePrevious();
    const auto ram = platform->stats->memoryLoad();
    if (!cpu || !ram)
        return;
    QString disk_text;
    std::string drive = "C:";
    if (platform->env) {
        if (auto value = platform->env->get("SystemDrive"))
            drive = *value;
    }
    const auto disk = platform->stats->diskUsage(drive + "\\");
    if (disk)
        disk_text = fill(t[QStringLiteral("disk_usage")], {{QStringLiteral("disk"), percent_text(disk->usedPercent)}});
    cleaner_page->status->setText(fill(t[QStringLiteral("quick_completed")],
                                       {{QStringLiteral("cpu"), percent_text(*cpu)},
                                        {QStringLiteral("ram"), percent_text(*ram)},
                                        {QStringLiteral("disk"), disk_text}}));
}

void MainWindow::_quick_scan_failed(const QString&)
{
    if (!_quick_scan_running)
        return;
    _quick_scan_running = false;
    quick->setEnabled(true);
    quick->setText(TEXTS().at(lang)[QStringLiteral("quick")]);
}

void MainWindow::_update_system_overview(const MetricsSample& values)
{
    for (CircularMetric* gauge : metrics) {
        if (const auto value = values.value(gauge->label))
            gauge->setValue(*value);
    }
    const double now = monotonic_seconds();
    if (values.cpu && values.ram) {
        _health_samples.push_back(LoadSample{now, double(*values.cpu), double(*values.ram)});
        const double cutoff = now - 300.0;
        while (!_health_samples.empty() && _health_samples.front().clock < cutoff)
            _health_samples.pop_front();
    }
    if (gaming_page)
        gaming_page->update_metrics(values);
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
    const QString old_scale = preferences.contains("ui_scale") ? preferences.text("ui_scale") : QStringLiteral("standard");
    const QString new_scale = values.contains("ui_scale") ? values.text("ui_scale") : QStringLiteral("standard");
    const TextTable& t = TEXTS().at(lang);
    if (new_scale != old_scale && gaming_page->is_active()) {
        settings_page->show_status(t[QStringLiteral("gaming_scale_error")], QStringLiteral("error"));
        return;
    }
    values.set("last_page", QStringLiteral("settings"));
    const WriteResult written = save_settings(values);
    if (!written) {
        settings_page->show_status(fill(t[QStringLiteral("settings_save_error")], {{QStringLiteral("error"), written.error}}),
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
    if (!layout || !info_page->rights || stack->currentWidget() != info_page)
        return;
    layout->setContentsMargins(0, 0, 0, 2);
    layout->activate();
    const int health_bottom = health->mapToGlobal(health->rect().bottomLeft()).y();
    const int rights_bottom = info_page->rights->mapToGlobal(info_page->rights->rect().bottomLeft()).y();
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
    const int action_bottom =
        settings_page->save_btn->mapToGlobal(settings_page->save_btn->rect().bottomLeft()).y();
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
// Tool windows, donation and contact

namespace {

void bring_forward(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void MainWindow::_show_tool_page(const QString& key, QWidget* page)
{
    current_page_key = key;
    stack->setCurrentWidget(page);
    page_title->setText(TEXTS().at(lang)[key]);
    _mark_nav_rows(current_page_key);
}

void MainWindow::open_process_window()
{
    _show_tool_page(QStringLiteral("process"), process_page);
    if (!process_window) {
        auto* window = new ProcessManagerWindow(this);
        connect(window, &ProcessManagerWindow::closed, this, [this, window] {
            if (process_window == window)
                process_window = nullptr;
        });
        process_window = window;
        process_window->resize(ui_px(920), ui_px(761));
    }
    process_window->apply_theme(theme, lang);
    bring_forward(process_window);
    _sync_process_window();
}

void MainWindow::open_debloat_window()
{
    _show_tool_page(QStringLiteral("debloat"), debloat_page);
    if (!debloat_window) {
        debloat_window = new DebloatWindow(this);
        debloat_window->resize(ui_px(760), ui_px(761));
    }
    debloat_window->apply_theme(theme, lang);
    bring_forward(debloat_window);
    _sync_debloat_window();
}

void MainWindow::_sync_process_window()
{
    if (process_window && process_window->isVisible())
        process_window->_place_right();
}

void MainWindow::_sync_debloat_window()
{
    if (debloat_window && debloat_window->isVisible())
        debloat_window->_place_right();
}

void MainWindow::_open_donation()
{
    // The address is fixed at build time; whether a browser could be started is not reported.
    if (const auto platform = platform::current(); platform && platform->shell)
        (void)platform->shell->openUri(donation_url().toStdString());
}

void MainWindow::_open_contact()
{
    // On the stack, so the dialog is gone as soon as it closes.
    ContactDialog dialog(theme, lang, this);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------
// Events

void MainWindow::closeEvent(QCloseEvent* event)
{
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
