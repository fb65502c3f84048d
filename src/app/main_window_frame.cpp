/*
 * Builds the main window's widget tree and later recolours and relabels it for each theme or
 * language change. `_build` creates the sidebar, header, window controls and page stack and fills
 * the pointers that `apply_theme` and `_apply_frame` use without null checks, so it has to run
 * first. The passes after it create none of the frame's widgets: they read `theme`, `lang` and
 * `current_page_key` and hand the matching colours and texts to the frame, the pages, the tool
 * windows and the health card. Text fitting is queued for the event loop behind them.
 */
#include "app/main_window.h"

#include "app/health_card.h"
#include "app/home_page.h"
#include "app/main_window_sheets.h"
#include "boost/boost_page.h"
#include "cleaner/cleaner_page.h"
#include "core/fonts.h"
#include "core/icons.h"
#include "core/paths.h"
#include "core/ui_scale.h"
#include "debloat/debloat_page.h"
#include "debloat/debloat_window.h"
#include "gaming/gaming_mode_page.h"
#include "pages/info_page.h"
#include "pages/settings_page.h"
#include "processes/process_manager_page.h"
#include "processes/process_manager_window.h"
#include "widgets/geometry.h"
#include "widgets/language_button.h"
#include "widgets/logo_widget.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/style_sheet.h"
#include "widgets/text_fitting.h"
#include "widgets/theme_button.h"
#include "widgets/themed_page.h"
#include "widgets/widget_fonts.h"
#include "widgets/window_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// The window's frame: sidebar, header and page stack, and the theme and language pass.

namespace zaruza {
namespace {

// Sidebar order; each key is also its page's text key and its icon's file name.
const QStringList& NAV_KEYS()
{
    // Built on the first call and shared afterwards. A key added here gets a sidebar row that
    // calls `select_nav`, but its page still has to be created in `_build_pages`.
    static const QStringList keys{QStringLiteral("home"),     QStringLiteral("cleaner"), QStringLiteral("boost"),
                                  QStringLiteral("debloat"),  QStringLiteral("process"), QStringLiteral("gaming"),
                                  QStringLiteral("settings"), QStringLiteral("about")};
    return keys;
}

QString nav_icon_path(const QString& key) { return icon_path(key + QStringLiteral(".svg")); }

}  // namespace

// The order is fixed by what each step needs: `_build_pages` creates `stack`, `home` and
// `cleaner_page`, which the layout, `build_home()` and the scan connections use after it, and it
// fills `m_pages` for the loop that follows.
void MainWindow::_build()
{
    auto* central = new QWidget(this);
    // `window_sheet` selects this name for the background and rounded corners; renaming it here
    // alone would lose both.
    central->setObjectName(QStringLiteral("centralRoot"));
    setCentralWidget(central);
    m_root = new QVBoxLayout(central);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    auto* body = new QWidget(central);
    // Qt 6.4 misplaces an icon push button's label in right-to-left direction (text at the
    // edge, icon in the middle) unless the sheet names the alignment; the buttons' own sheets
    // say nothing about it, so it comes from here (and from the home page for the quick scan).
    body->setStyleSheet(QStringLiteral("QPushButton#donateButton { text-align:center; }"));
    auto* body_root = new QHBoxLayout(body);
    body_root->setContentsMargins(0, 0, 0, 10);
    body_root->setSpacing(0);
    body_root->addWidget(_build_sidebar(body));

    auto* content = new QFrame(body);
    content->setObjectName(QStringLiteral("content"));
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(12, 25, 16, 3);
    content_layout->setSpacing(10);
    content_layout->addWidget(_build_header(content));

    // The controls belong to no layout: they are children of the central widget, placed by hand at
    // its top left and raised above `body`, which would otherwise cover them. The lambda lets them
    // ask for the theme of the moment instead of keeping the one they were built with.
    controls = new WindowControls(
        this, [this] { return theme; }, central);
    controls->setFixedSize(87, 24);
    controls->move(0, 3);
    controls->raise();

    _build_pages(content);
    // With stretch 1 against the header's 0, the stack takes the height the header leaves.
    content_layout->addWidget(stack, 1);

    build_home();

    connect(cleaner_page, &CleanerPage::scan_completed, this,
            [this](const CleanerResult& result) { _quick_scan_done(result); });
    connect(cleaner_page, &CleanerPage::scan_failed, this,
            [this](const QString& message) { _quick_scan_failed(message); });

    // Only the pages are themed here. The sidebar rows still show their raw keys and the donate
    // button has no text until `_apply_frame` runs.
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    for (ThemedPage* page : m_pages)
        page->apply(c, t);

    body_root->addWidget(content, 1);
    m_root->addWidget(body, 1);
}

QWidget* MainWindow::_build_sidebar(QWidget* parent)
{
    sidebar = new QFrame(parent);
    sidebar->setFixedWidth(165);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(8, 13, 8, 12);
    side->setSpacing(4);
    m_logo = new LogoWidget(sidebar);
    side->addWidget(m_logo);
    side->addSpacing(12);
    side->addSpacing(3);

    // The list holds plain pointers, so rows of an earlier build must not stay in it.
    nav_buttons.clear();
    // The extra gaps before "process" and "settings" split the eight rows into groups of four, two
    // and two.
    for (const QString& key : NAV_KEYS()) {
        if (key == u"process")
            side->addSpacing(8);
        else if (key == u"settings")
            side->addSpacing(12);
        auto* row = new SidebarNavRow(
            key, [this](const QString& k) { select_nav(k); }, sidebar);
        // `_apply_frame` reads this property back to find the row's text and icon and to tell
        // whether it is the selected one.
        row->setProperty("nav_key", key);
        // The icon colour and the key shown as text are placeholders; each theme pass replaces
        // them.
        row->setIcon(svg_icon(nav_icon_path(key), QStringLiteral("#425A7C")));
        row->setIconSize(QSize(ui_px(21), ui_px(21)));
        row->setText(key);
        side->addWidget(row);
        nav_buttons.append(row);
    }
    // Pushes the donate button and the health card to the bottom edge, whatever the window's
    // height.
    side->addStretch(1);

    donate_btn = new QPushButton(sidebar);
    // Both `donate_sheet` and the alignment rule set on `body` select the button by this name.
    donate_btn->setObjectName(QStringLiteral("donateButton"));
    donate_btn->setFixedSize(140, 35);
    donate_btn->setIconSize(QSize(21, 21));
    donate_btn->setCursor(Qt::PointingHandCursor);
    connect(donate_btn, &QPushButton::clicked, this, [this] { _open_donation(); });
    side->addWidget(donate_btn, 0, Qt::AlignHCenter);
    side->addSpacing(6);

    health = new HealthCard(sidebar);
    side->addWidget(health, 0, Qt::AlignHCenter);

    return sidebar;
}

QWidget* MainWindow::_build_header(QWidget* parent)
{
    auto* header_host = new QFrame(parent);
    header_host->setMinimumHeight(44);
    auto* header = new QHBoxLayout(header_host);
    header->setContentsMargins(0, 12, 0, 0);
    header->setSpacing(0);
    // The title is kept hidden at zero width, so it takes no room in the header, yet its text is
    // still updated with the current page.
    page_title = new QLabel(header_host);
    page_title->setTextFormat(Qt::PlainText);
    page_title->setMinimumWidth(0);
    page_title->setFixedWidth(0);
    page_title->setVisible(false);
    header->addWidget(page_title);
    header->addStretch(1);
    m_language = new LanguageButton(header_host);
    m_language->setObjectName(QStringLiteral("languageButton"));
    header->addWidget(m_language);
    header->addSpacing(7);

    m_theme_group = new QFrame(header_host);
    m_theme_group->setFixedHeight(32);
    auto* themes = new QHBoxLayout(m_theme_group);
    themes->setContentsMargins(0, 0, 0, 0);
    themes->setSpacing(0);
    // These names have to match those passed to `set_theme` below and compared in `_apply_frame`,
    // or a button would never show as active.
    m_sun = new ThemeButton(QStringLiteral("light"), m_theme_group);
    m_moon = new ThemeButton(QStringLiteral("dark"), m_theme_group);
    m_sig = new ThemeButton(QStringLiteral("signature"), m_theme_group);
    themes->addWidget(m_sun);
    themes->addWidget(m_moon);
    themes->addWidget(m_sig);
    connect(m_sun, &QToolButton::clicked, this, [this] { set_theme(QStringLiteral("light")); });
    connect(m_moon, &QToolButton::clicked, this, [this] { set_theme(QStringLiteral("dark")); });
    connect(m_sig, &QToolButton::clicked, this, [this] { set_theme(QStringLiteral("signature")); });
    header->addWidget(m_theme_group);
    // Kept so that the deferred pass in `apply_theme` can fit the header's texts.
    m_header = header_host;
    return header_host;
}

// The pages are created without a parent; `addWidget` makes the stack their owner. `boost_page`
// has to come before `gaming_page`, whose constructor takes it.
void MainWindow::_build_pages(QWidget* parent)
{
    stack = new QStackedWidget(parent);
    home = new HomePage;
    stack->addWidget(home);
    cleaner_page = new CleanerPage;
    stack->addWidget(cleaner_page);
    boost_page = new BoostPage;
    stack->addWidget(boost_page);
    // This page and the process page get a callback, so the window stays in charge of creating and
    // reusing the tool windows.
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
    // Goes through `select_nav` like a click on the sidebar row.
    connect(settings_page->library_btn, &QPushButton::clicked, this, [this] { select_nav(QStringLiteral("gaming")); });

    m_pages = {home, cleaner_page, boost_page, debloat_page, process_page, gaming_page, settings_page, info_page};
}

// Returns a copy of the fixed pages plus whichever tool windows exist at the moment, so a theme
// change reaches an open tool window and skips one that is gone.
QList<ThemedPage*> MainWindow::themed_pages() const
{
    QList<ThemedPage*> pages = m_pages;
    if (debloat_window)
        pages.append(debloat_window.data());
    if (process_window)
        pages.append(process_window.data());
    return pages;
}

// ---------------------------------------------------------------------------------------
// Theme and texts

void MainWindow::apply_theme()
{
    // `theme` and `lang` must already hold the new values: everything below is derived from them,
    // and nothing is compared with the previous look.
    const ThemeColors& c = THEMES().at(theme);
    const TextTable& t = TEXTS().at(lang);
    _apply_frame(c, t);
    // If there is no page for the key, the stack stays on the page it shows.
    if (QWidget* page = page_for(current_page_key))
        stack->setCurrentWidget(page);
    for (ThemedPage* page : themed_pages())
        page->apply(c, t);
    health->apply(c, t);

    apply_widget_font_family(this, lang);

    // The zero timers run once control is back in the event loop, after the new sheets, fonts and
    // texts have been set. With `this` as context, a window destroyed before then cancels them.
    QTimer::singleShot(0, this, [this] { _align_info_footer(); });
    QTimer::singleShot(0, this, [this] {
        if (QWidget* central = centralWidget())
            fit_button_texts(central);
        // Then whatever still does not fit in the frame and on the home page is set smaller or
        // shortened (with its whole text as tool tip), never cut.
        for (QWidget* part : {static_cast<QWidget*>(sidebar), m_header, static_cast<QWidget*>(home)})
            fit_single_line_texts(part);
    });
    QTimer::singleShot(0, this, [this] { _normalize_home_card_widths(); });
}

// Sets every value anew, so it can be repeated at will. `current_page_key` decides both the title
// and the selected row and has to be up to date before the call.
void MainWindow::_apply_frame(const ThemeColors& c, const TextTable& t)
{
    const QString& family = UI_FONT_FAMILY();
    set_style_sheet(this, window_sheet(c, family));
    controls->_apply(theme);
    set_style_sheet(sidebar, sidebar_sheet(c));
    set_style_sheet(m_logo, QStringLiteral("background:transparent;"));
    m_logo->setTheme(c);
    page_title->setText(t[current_page_key]);
    set_style_sheet(page_title, QStringLiteral("color:") + c.text + QStringLiteral("; background:transparent;"));
    m_language->apply(c, lang, [this](const QString& code) { set_lang(code); });
    set_style_sheet(m_theme_group, QStringLiteral("QFrame { background:transparent; border:none; }"));
    // At most one of the three is active: for "dark" the calls pass false, true, false.
    m_sun->apply(c, theme == u"light");
    m_moon->apply(c, theme == u"dark");
    m_sig->apply(c, theme == u"signature");

    donate_btn->setText(t[QStringLiteral("support_zaruza")]);
    donate_btn->setIcon(svg_icon(icon_path(QStringLiteral("heart.svg")), support_accent(c, theme)));
    set_style_sheet(donate_btn, donate_sheet(c, family));

    // Sheet and icon colour are the same for all rows, so they are built once, ahead of the loop.
    const QString row_sheet = nav_row_sheet(c);
    const QString row_icon = nav_icon_color(c, theme);
    for (SidebarNavRow* row : nav_buttons) {
        const QString key = row->property("nav_key").toString();
        const bool selected = key == current_page_key;
        const QString nav_key = key + QStringLiteral("_nav");
        // A text made for the sidebar wins over the page's own: for "process" the table is asked
        // for "process_nav" first, and "process" is used when that is absent.
        row->setText(t.contains(nav_key) ? t[nav_key] : t[key]);
        row->setIcon(svg_icon(nav_icon_path(key), row_icon));
        row->setIconSize(QSize(ui_px(21), ui_px(21)));
        set_style_sheet(row, row_sheet);
        row->setProperty("selected", selected);
        row->setSelected(selected);
        // Qt does not re-evaluate a sheet when a dynamic property changes. Without this pair, the
        // `[selected='true']` rule could keep its old effect on the row.
        row->style()->unpolish(row);
        row->style()->polish(row);
    }
}

}  // namespace zaruza
