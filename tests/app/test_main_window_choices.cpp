// What each choice made in the main window's frame reaches: the page the window starts on, the
// page each sidebar row opens, the theme and language the header picks, the window controls,
// and the theme and language of the tool windows and the contact dialog it opens. Built
// in-process in a temporary program folder, on fake platform facilities.

#include "../tools/patience.h"
#include "app_test_support.h"

#include "app/health_card.h"
#include "app/home_page.h"
#include "app/main_window.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "debloat/debloat_page.h"
#include "debloat/debloat_window.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"
#include "pages/contact_dialog.h"
#include "pages/info_page.h"
#include "pages/settings_page.h"
#include "platform/testing/fake_platform_builder.h"
#include "processes/process_manager_page.h"
#include "processes/process_manager_window.h"
#include "widgets/language_button.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/theme_button.h"
#include "widgets/window_controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace zaruza;

namespace {

// The sidebar's keys in the order of its rows and of the page stack.
const QStringList NAV_ORDER{"home", "cleaner", "boost", "debloat", "process", "gaming", "settings", "about"};

// A settings file with the game scan off, so that no scan runs beside the row.
QByteArray settings_json(const QByteArray& entries)
{
    // Entries are bare JSON members without the outer braces, and the comma is added only when
    // there are some. An empty argument gives {"auto_game_scan": false}, while "last_page":
    // "gaming" gives {"last_page": "gaming", "auto_game_scan": false}. A caller must not end its
    // entries with a comma, as that would break the JSON.
    return "{" + entries + (entries.isEmpty() ? "" : ", ") + "\"auto_game_scan\": false}";
}

// Finds a row by its nav_key property, the same key that names its page in NAV_ORDER, so a test
// does not depend on the row's position or its translated caption. Returns null when no row
// carries the key.
SidebarNavRow* nav_row(const MainWindow& window, const QString& key)
{
    for (SidebarNavRow* row : window.nav_buttons)
        if (row->property("nav_key").toString() == key)
            return row;
    return nullptr;
}

// The keys of the rows drawn as the current one: marked for the style sheet and set bold.
QStringList marked_rows(const MainWindow& window)
{
    QStringList keys;
    for (SidebarNavRow* row : window.nav_buttons) {
        // The two signs are read separately because they can drift apart: the property feeds the
        // style sheet, the bold font is set on the label. A row with only one of them adds a text
        // such as "boost half marked", which equals no key, so the caller's comparison with a
        // one-key list fails and names the row.
        const bool marked = row->property("selected").toBool();
        if (marked != row->textLabel()->font().bold())
            keys << QStringLiteral("%1 half marked").arg(row->property("nav_key").toString());
        else if (marked)
            keys << row->property("nav_key").toString();
    }
    return keys;
}

ThemeButton* theme_button(const MainWindow& window, const QString& kind)
{
    // Searches the whole widget tree under the window by type, then picks by the button's own
    // kind. Null when no button stands for that theme.
    for (ThemeButton* button : window.findChildren<ThemeButton*>())
        if (button->kind == kind)
            return button;
    return nullptr;
}

// The header buttons whose checked state says "this theme".
QStringList checked_theme_buttons(const MainWindow& window)
{
    // Returns a list rather than one name, so that no checked button, or two checked at once, also
    // shows up as a mismatch against the single expected theme.
    QStringList kinds;
    for (ThemeButton* button : window.findChildren<ThemeButton*>())
        if (button->isChecked())
            kinds << button->kind;
    return kinds;
}

// The sheet the window controls carry in a theme, as the controls themselves make it.
QString controls_sheet(const QString& theme)
{
    // A parentless set of controls is built only to read its sheet and is destroyed on return. The
    // theme is handed over as a function, captured by value here. Comparing with this sheet keeps
    // colours out of the test: a changed palette changes both sides alike.
    WindowControls reference(nullptr, [theme] { return theme; });
    return reference.styleSheet();
}

// Every caption of the frame against the table of one language: the sidebar rows (the process
// row in its short form), the donate button, the health caption and the page title.
QStringList frame_captions_not_in(const MainWindow& window, const QString& lang)
{
    const TextTable& t = TEXTS().at(lang);
    QStringList wrong;
    // Mismatches are collected instead of failing at once, so one run reports all wrong captions
    // together. An empty list means the frame is wholly in the language.
    const auto expect = [&](const QString& what, const QString& shown, const QString& text) {
        if (shown != text)
            wrong << QStringLiteral("%1 shows \"%2\", not \"%3\"").arg(what, shown, text);
    };
    for (SidebarNavRow* row : window.nav_buttons) {
        const QString key = row->property("nav_key").toString();
        // The row takes the "_nav" text when the table has one and the plain key's text otherwise:
        // for "process" it looks for "process_nav" first. The page title below is compared with
        // the plain key, so row and title may rightly differ for the same page.
        expect(key + QStringLiteral(" row"), row->textLabel()->text(),
               t[t.contains(key + QStringLiteral("_nav")) ? key + QStringLiteral("_nav") : key]);
    }
    expect(QStringLiteral("donate button"), window.donate_btn->text(), t["support_zaruza"]);
    expect(QStringLiteral("health caption"), window.health->label->text(), t["health"]);
    // Follows whatever page is current, so a caller that must know which page is open has to check
    // current_page_key itself.
    expect(QStringLiteral("page title"), window.page_title->text(), t[window.current_page_key]);
    return wrong;
}

}  // namespace

// Data-driven checks of the main window. Qt Test calls initTestCase once, then runs each slot once
// per row of its _data function, with cleanup after each row. A row writes its own settings,
// builds a fresh window from them, makes one choice and compares what the window shows. The folder
// and the fake platform are shared by all rows; the window and the settings file are not.
class TestMainWindowChoices : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the scope that installs the built platform goes
    // before this builder and before the temporary folder. Keep the three in this order.
    platform::testing::FakePlatformBuilder fakes;
    std::unique_ptr<platform::ScopedPlatform> scope;

    // A window whose monitors are stopped, so that no reading changes what it shows.
    std::unique_ptr<MainWindow> make_window(const QByteArray& json)
    {
        // QVERIFY cannot be used here, since it returns without a value on failure. A null window
        // is passed on instead, and each test checks it before the first use.
        auto window = app_test::make_window(dir, json);
        if (window) {
            window->system_overview_monitor->stop();
            window->system_health_monitor->stop();
        }
        return window;
    }

private slots:
    void initTestCase()
    {
        // If this fails, Qt Test runs none of the tests, so no window is built outside the
        // temporary folder.
        QVERIFY(app_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    // Runs after each data row, also after a failed one, so that settings from one row cannot
    // decide the start page, theme or language of the next.
    void cleanup() { QFile::remove(app_test::settings_file(dir)); }

    void start_page_data()
    {
        // The rows cover two questions: whether remembering is on, and whether the stored page may
        // be reopened. Only a yes to both leads away from home.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("page");  // the page the window opens on

        QTest::newRow("remembering on, stored cleaner")
            << settings_json("\"remember_last_page\": true, \"last_page\": \"cleaner\"") << "cleaner";
        QTest::newRow("remembering on, stored settings, Italian")
            << settings_json("\"language\": \"ita\", \"remember_last_page\": true, \"last_page\": \"settings\"")
            << "settings";
        QTest::newRow("remembering on, stored home")
            << settings_json("\"remember_last_page\": true, \"last_page\": \"home\"") << "home";
        // The two tool pages are not reopened even with remembering on, because going to them
        // opens their window, which should not happen by itself at start.
        QTest::newRow("remembering on, stored debloat")
            << settings_json("\"remember_last_page\": true, \"last_page\": \"debloat\"") << "home";
        QTest::newRow("remembering on, stored process")
            << settings_json("\"remember_last_page\": true, \"last_page\": \"process\"") << "home";
        QTest::newRow("remembering on, stored page unknown")
            << settings_json("\"remember_last_page\": true, \"last_page\": \"nowhere\"") << "home";
        // With the key absent, remembering counts as on: a stored "gaming" opens gaming, while a
        // stored "process" still falls back to home.
        QTest::newRow("remembering absent, stored gaming") << settings_json("\"last_page\": \"gaming\"") << "gaming";
        QTest::newRow("remembering absent, stored about, English")
            << settings_json("\"language\": \"eng\", \"last_page\": \"about\"") << "about";
        QTest::newRow("remembering absent, stored process") << settings_json("\"last_page\": \"process\"") << "home";
        QTest::newRow("remembering absent, nothing stored") << settings_json("") << "home";
        QTest::newRow("remembering off, stored cleaner")
            << settings_json("\"remember_last_page\": false, \"last_page\": \"cleaner\"") << "home";
        QTest::newRow("remembering off, stored settings, Italian")
            << settings_json("\"language\": \"ita\", \"remember_last_page\": false, \"last_page\": \"settings\"")
            << "home";
        QTest::newRow("remembering off, stored about")
            << settings_json("\"remember_last_page\": false, \"last_page\": \"about\"") << "home";
        QTest::newRow("remembering off, stored debloat")
            << settings_json("\"remember_last_page\": false, \"last_page\": \"debloat\"") << "home";
        // Values that are present but not true, here 0 and below null, count as off. This differs
        // from the absent key above, which counts as on.
        QTest::newRow("remembering zero, stored boost")
            << settings_json("\"remember_last_page\": 0, \"last_page\": \"boost\"") << "home";
        QTest::newRow("remembering null, stored gaming")
            << settings_json("\"remember_last_page\": null, \"last_page\": \"gaming\"") << "home";
    }

    void start_page()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, page);

        auto window = make_window(settings);
        QVERIFY(window);
        // The stored page is reopened once the event loop runs.
        QVERIFY(timers_due_within(0));

        QCOMPARE(window->current_page_key, page);
        // NAV_ORDER mirrors the page stack, so the key gives the index: "cleaner" is 1 and "about"
        // is 7. Adding or moving a page means changing that list too.
        QCOMPARE(window->stack->currentIndex(), NAV_ORDER.indexOf(page));
        QCOMPARE(marked_rows(*window), QStringList{page});
        QCOMPARE(window->page_title->text(), TEXTS().at(window->lang)[page]);
        // Matters most for the rows that store "debloat" or "process": they must land on home
        // without having opened a tool window on the way.
        QVERIFY(!window->debloat_window);
        QVERIFY(!window->process_window);
        // Opening the stored page writes nothing.
        QCOMPARE(app_test::read_settings(dir), settings);
        window->close();
    }

    void nav_rows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("via");  // a sidebar row, or the Settings page's library button
        QTest::addColumn<QString>("key");  // the page it opens

        QTest::newRow("home, Italian") << "ita"
                                       << "row"
                                       << "home";
        QTest::newRow("cleaner") << "eng"
                                 << "row"
                                 << "cleaner";
        QTest::newRow("boost, Italian") << "ita"
                                        << "row"
                                        << "boost";
        QTest::newRow("debloat") << "eng"
                                 << "row"
                                 << "debloat";
        QTest::newRow("process, Italian") << "ita"
                                          << "row"
                                          << "process";
        QTest::newRow("gaming, German") << "deu"
                                        << "row"
                                        << "gaming";
        QTest::newRow("settings, Italian") << "ita"
                                           << "row"
                                           << "settings";
        QTest::newRow("about") << "eng"
                               << "row"
                               << "about";
        // The one row that does not use the sidebar: the Settings page's button must lead to the
        // gaming page and mark its sidebar row just as a click on that row would.
        QTest::newRow("library button, Italian") << "ita"
                                                 << "library button"
                                                 << "gaming";
    }

    void nav_rows()
    {
        QFETCH(QString, language);
        QFETCH(QString, via);
        QFETCH(QString, key);

        auto window = make_window(settings_json("\"theme\": \"dark\", \"remember_last_page\": false, \"language\": \""
                                                + language.toUtf8() + "\""));
        // A failed check returns from the test at once. The close at the end is then skipped and
        // the unique_ptr alone disposes of the window.
        QVERIFY(window);
        // Start from a page other than the one the choice opens.
        const QString start = key == u"boost" ? QStringLiteral("settings") : QStringLiteral("boost");
        // Without this step the "home" row would pass even if the click did nothing, because the
        // window already opens on home. Boost serves as the start for all keys but itself, which
        // starts from settings.
        window->select_nav(start);

        if (via == u"row") {
            SidebarNavRow* row = nav_row(*window, key);
            QVERIFY(row);
            // A real mouse press and release is sent to the row, so its own event handling is
            // tested, not just select_nav.
            QTest::mouseClick(row, Qt::LeftButton);
        } else {
            window->settings_page->library_btn->click();
        }

        QCOMPARE(window->current_page_key, key);
        QCOMPARE(window->stack->currentIndex(), NAV_ORDER.indexOf(key));
        QCOMPARE(marked_rows(*window), QStringList{key});
        QCOMPARE(window->page_title->text(), TEXTS().at(language)[key]);
        const QStringList wrong_captions = frame_captions_not_in(*window, language);
        QVERIFY2(wrong_captions.isEmpty(), qPrintable(wrong_captions.join(QStringLiteral("; "))));

        // Only the two tool pages open their window, each its own, in the window's theme and language.
        QCOMPARE(bool(window->debloat_window), key == u"debloat");
        // For the pages that are not tools both comparisons expect false, so a stray window of
        // either kind fails the row.
        QCOMPARE(bool(window->process_window), key == u"process");
        if (window->debloat_window) {
            // The main window is never shown in this test, and a child widget would not count as
            // visible under a hidden parent. The tool window therefore has to be a shown window of
            // its own.
            QVERIFY(window->debloat_window->isVisible());
            QCOMPARE(window->debloat_window->theme, QStringLiteral("dark"));
            QCOMPARE(window->debloat_window->lang, language);
        }
        if (window->process_window) {
            QVERIFY(window->process_window->isVisible());
            QCOMPARE(window->process_window->theme, QStringLiteral("dark"));
            QCOMPARE(window->process_window->lang, language);
        }
        window->close();
    }

    void theme_buttons_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("clicked");  // the theme of the header button clicked

        QTest::newRow("light to dark") << "light"
                                       << "dark";
        QTest::newRow("dark to signature") << "dark"
                                           << "signature";
        QTest::newRow("signature to light") << "signature"
                                            << "light";
        QTest::newRow("light to signature") << "light"
                                            << "signature";
        // Clicking a checkable button normally toggles it, so a click on the current theme could
        // leave it unchecked. This row asks that "dark" stays both current and checked.
        QTest::newRow("dark again") << "dark"
                                    << "dark";
    }

    void theme_buttons()
    {
        QFETCH(QString, start);
        QFETCH(QString, clicked);

        auto window = make_window(settings_json("\"theme\": \"" + start.toUtf8() + "\""));
        QVERIFY(window);
        // The state before the click is checked too, so that the later comparisons prove a change
        // and not a value that was there from the start.
        QCOMPARE(checked_theme_buttons(*window), QStringList{start});
        QCOMPARE(window->controls->styleSheet(), controls_sheet(start));
        // Read after the window is built, so that only what the clicks below write would count as
        // a difference.
        const QByteArray before = app_test::read_settings(dir);

        ThemeButton* button = theme_button(*window, clicked);
        QVERIFY(button);
        button->click();

        QCOMPARE(window->theme, clicked);
        QCOMPARE(checked_theme_buttons(*window), QStringList{clicked});
        // The Settings page has its own theme buttons, and they must follow a choice made in the
        // header.
        QVERIFY(window->settings_page->theme_buttons.value(clicked)->isChecked());
        // The text is matched exactly, with no space between "background:" and the colour. A
        // change in how the sheet is written breaks this check even when the colours are right.
        QVERIFY(window->styleSheet().contains(QStringLiteral("background:") + THEMES().at(clicked).window));
        QCOMPARE(window->controls->styleSheet(), controls_sheet(clicked));
        // The controls keep the window's theme when they restyle themselves.
        window->controls->max_btn->click();
        QCOMPARE(window->controls->styleSheet(), controls_sheet(clicked));
        // The Italian texts stay: a theme switch changes colours only.
        const QStringList wrong_captions = frame_captions_not_in(*window, QStringLiteral("ita"));
        QVERIFY2(wrong_captions.isEmpty(), qPrintable(wrong_captions.join(QStringLiteral("; "))));
        // A theme picked in the header applies to the running window only; neither it nor the
        // maximise click touches the settings file.
        QCOMPARE(app_test::read_settings(dir), before);
        window->close();
    }

    void language_menu_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("picked");

        QTest::newRow("Italian to English") << "ita"
                                            << "eng";
        QTest::newRow("English to Italian") << "eng"
                                            << "ita";
        QTest::newRow("Italian to Spanish") << "ita"
                                            << "spa";
        QTest::newRow("English to French") << "eng"
                                           << "fra";
        QTest::newRow("Italian to German") << "ita"
                                           << "deu";
        // This row and the next cross the change of direction both ways: English to Arabic turns
        // the layout right to left, Arabic to Russian has to turn it back.
        QTest::newRow("English to Arabic") << "eng"
                                           << "ara";
        QTest::newRow("Arabic to Russian") << "ara"
                                           << "rus";
    }

    void language_menu()
    {
        QFETCH(QString, start);
        QFETCH(QString, picked);

        auto window = make_window(settings_json("\"language\": \"" + start.toUtf8() + "\""));
        QVERIFY(window);
        // The Settings page is made current so that the page title checked below belongs to a page
        // other than home, whose own text is checked separately at the end.
        window->select_nav(QStringLiteral("settings"));
        auto* button = window->findChild<LanguageButton*>(QStringLiteral("languageButton"));
        QVERIFY(button);
        QCOMPARE(button->lang, start);
        QVERIFY(button->m_menu);

        // The menu lists the languages in the table's order; the entry of the picked one.
        const QList<QAction*> entries = button->m_menu->actions();
        const QList<LanguageOption>& options = LANGUAGE_OPTIONS();
        // The sizes are compared first: a mismatch ends the test here, so the loop cannot index
        // past the end of the entries.
        QCOMPARE(entries.size(), options.size());
        QAction* entry = nullptr;
        for (int i = 0; i < options.size(); ++i) {
            QCOMPARE(entries[i]->text(), options[i].native_name);
            // The entry is chosen by language code, not by its caption, and stays null if the
            // picked code is not among the options.
            if (options[i].code == picked)
                entry = entries[i];
        }
        QVERIFY(entry);
        // Triggering the action runs what a pick would run without popping up the menu.
        entry->trigger();

        QCOMPARE(window->lang, picked);
        QCOMPARE(button->lang, picked);
        QCOMPARE(window->layoutDirection(), picked == u"ara" ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(window->settings_page->language_combo->currentData().toString(), picked);
        const QStringList wrong_captions = frame_captions_not_in(*window, picked);
        QVERIFY2(wrong_captions.isEmpty(), qPrintable(wrong_captions.join(QStringLiteral("; "))));
        // Home is not the current page at this point, so this shows that pages out of sight are
        // translated as well.
        QCOMPARE(window->home->quick->text(), TEXTS().at(picked)["quick"]);
        window->close();
    }

    void window_controls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("minimise") << "minimise";
        QTest::newRow("maximise") << "maximise";
        QTest::newRow("close") << "close";
    }

    void window_controls()
    {
        QFETCH(QString, control);

        auto window = make_window(settings_json("\"theme\": \"signature\""));
        QVERIFY(window);
        // Unlike the other tests, this one shows the window, because the minimised, maximised and
        // closed states are read from it. The wait for exposure is bounded by HANG_MS.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), test_patience::HANG_MS));
        // A spy records only signals sent after it was created, so it must exist before the close
        // button is clicked.
        QSignalSpy closed(window.get(), &MainWindow::closed);

        if (control == u"minimise") {
            window->controls->min_btn->click();
            QVERIFY(window->isMinimized());
        } else if (control == u"maximise") {
            window->controls->max_btn->click();
            QVERIFY(window->isMaximized());
            // The same button maximises and restores, so the second click must undo the first.
            window->controls->max_btn->click();
            QVERIFY(!window->isMaximized());
        } else {
            window->controls->close_btn->click();
            // Counted before the final close below, which in this row is a second close and must
            // not enter the count.
            QCOMPARE(closed.count(), 1);
            QVERIFY(!window->isVisible());
        }
        // Qt still counts a minimised window as visible, so the content must be visible in every
        // row but the closing one.
        QVERIFY(window->centralWidget()->isVisible() || control == u"close");
        window->close();
    }

    void tool_windows_data()
    {
        // The rows pair both tools with both ways of opening them. In each row the later theme and
        // language differ from the first ones, so a tool window that ignored a live switch could
        // not pass.
        QTest::addColumn<QString>("tool");  // "debloat" or "process"
        QTest::addColumn<QString>("via");  // "row" or the page's open button
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme_after");  // switched live while the window is open
        QTest::addColumn<QString>("language_after");

        QTest::newRow("debloat by its page, Italian") << "debloat"
                                                      << "page"
                                                      << "dark"
                                                      << "ita"
                                                      << "signature"
                                                      << "eng";
        QTest::newRow("debloat by its row") << "debloat"
                                            << "row"
                                            << "signature"
                                            << "eng"
                                            << "light"
                                            << "ita";
        QTest::newRow("process by its page") << "process"
                                             << "page"
                                             << "signature"
                                             << "eng"
                                             << "dark"
                                             << "ita";
        QTest::newRow("process by its row, Italian") << "process"
                                                     << "row"
                                                     << "dark"
                                                     << "ita"
                                                     << "light"
                                                     << "deu";
    }

    void tool_windows()
    {
        QFETCH(QString, tool);
        QFETCH(QString, via);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, theme_after);
        QFETCH(QString, language_after);

        auto window = make_window(
            settings_json("\"theme\": \"" + theme.toUtf8() + "\", \"language\": \"" + language.toUtf8() + "\""));
        QVERIFY(window);
        if (via == u"row") {
            QTest::mouseClick(nav_row(*window, tool), Qt::LeftButton);
        } else {
            // Another page is opened first, so that the open button itself has to bring the window
            // to the tool's page. For debloat the current page goes from "cleaner" to "debloat",
            // for process from "boost" to "process".
            window->select_nav(tool == u"debloat" ? QStringLiteral("cleaner") : QStringLiteral("boost"));
            QTest::mouseClick(tool == u"debloat" ? window->debloat_page->open_btn : window->process_page->open_btn,
                              Qt::LeftButton);
        }

        // The page's window opens, and only it.
        QCOMPARE(bool(window->debloat_window), tool == u"debloat");
        // These two comparisons also guard what follows: the window read through its pointer below
        // is known to exist once they pass.
        QCOMPARE(bool(window->process_window), tool == u"process");
        QCOMPARE(window->current_page_key, tool);
        QCOMPARE(marked_rows(*window), QStringList{tool});
        // Reads the open tool's theme and language afresh on each call, so the same helper serves
        // before and after the switches.
        const auto shown = [&]() -> std::pair<QString, QString> {
            if (tool == u"debloat")
                return {window->debloat_window->theme, window->debloat_window->lang};
            return {window->process_window->theme, window->process_window->lang};
        };
        QVERIFY(tool == u"debloat" ? window->debloat_window->isVisible() : window->process_window->isVisible());
        QCOMPARE(shown(), std::pair(theme, language));

        // A live switch reaches the open window.
        window->set_theme(theme_after);
        // The theme is switched alone first, and the language must not move with it. In the first
        // row the pair goes from dark and ita to signature and ita, then to signature and eng.
        QCOMPARE(shown(), std::pair(theme_after, language));
        window->set_lang(language_after);
        QCOMPARE(shown(), std::pair(theme_after, language_after));
        window->close();
    }

    void contact_dialog_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark, Italian") << "dark"
                                       << "ita";
        QTest::newRow("signature, English") << "signature"
                                            << "eng";
        QTest::newRow("light, Arabic") << "light"
                                       << "ara";
    }

    void contact_dialog()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);

        // Built in another theme and language, then switched live: the dialog takes what is
        // current when it opens.
        auto window = make_window(settings_json("\"theme\": \"" + QByteArray(theme == u"light" ? "dark" : "light")
                                                + "\", \"language\": \""
                                                + QByteArray(language == u"eng" ? "rus" : "eng") + "\""));
        // The starting theme and language differ from the wanted ones in each row: "dark, Italian"
        // starts light and English, "light, Arabic" starts dark and English, "signature, English"
        // starts light and Russian.
        QVERIFY(window);
        window->set_theme(theme);
        window->set_lang(language);
        window->select_nav(QStringLiteral("about"));

        // Findings are gathered here and compared after the click, because a failed QCOMPARE
        // inside the callback would leave only the callback, with the dialog still open.
        QStringList seen;
        // Has to be scheduled before the click. The modal dialog holds the click until it closes,
        // and this callback fires from the event loop running meanwhile, so code placed after the
        // click would come too late to inspect it.
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = qobject_cast<ContactDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                seen << QStringLiteral("no contact dialog open");
                return;
            }
            // An extra entry is enough to fail the test, since the list is compared whole with
            // exactly three expected values.
            if (dialog->parentWidget() != window.get())
                seen << QStringLiteral("not over the main window");
            // The dialog holds colour and text tables, not names, so both are mapped back to the
            // theme name and language code they belong to. The order must match the comparison
            // below.
            seen << THEMES().name_of(*dialog->colors) << TEXTS().code_of(*dialog->texts) << dialog->title->text();
            // Closes the dialog, which lets the click return. Without it the test would wait
            // forever.
            dialog->reject();
        });
        QTest::mouseClick(window->info_page->contact_btn, Qt::LeftButton);
        // If the callback never found its moment, the list is still empty here and the comparison
        // fails.
        QCOMPARE(seen, (QStringList{theme, language, TEXTS().at(language)["contact_us"]}));
        // The dialog must be gone by the time the click returns, not merely hidden, or each
        // opening would leave one more child on the main window.
        QVERIFY(window->findChildren<ContactDialog*>().isEmpty());
        window->close();
    }
};

// Supplies main with the application object the widgets need. The generated .moc has to be
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestMainWindowChoices)
#include "test_main_window_choices.moc"
