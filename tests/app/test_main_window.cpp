// The main window built in-process from a settings file in a temporary program folder whose
// assets are the program's own.

#include "../tools/patience.h"
#include "app/health_card.h"
#include "app_test_support.h"

#include "app/home_page.h"
#include "app/main_window.h"
#include "boost/boost_page.h"
#include "cleaner/cleaner_page.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "debloat/debloat_page.h"
#include "gaming/gaming_mode_page.h"
#include "pages/info_page.h"
#include "pages/settings_page.h"
#include "processes/process_manager_page.h"
#include "widgets/circular_metric.h"
#include "widgets/feature_card.h"
#include "widgets/geometry.h"
#include "widgets/icon_label.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/window_controls.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zaruza;

namespace {

// Pins a freshly built main window to spelled-out values: page order, pixel sizes, style sheets,
// Arabic mirroring and the health card. A test writes JSON settings, starts the window through the
// shared start-up path, then reads the window's public members. One temporary folder serves the
// whole run, set up before the first test, while the settings file is removed after each test or
// data row. The UI scale and the application font belong to the process, so settings must be
// written before a window is built. Tests that need real layout positions show the window and
// wait, because that work is finished from the event loop.
const QString INDENT = QString(16, QLatin1Char(' '));

// The comparison is on exact text, so white space counts: the sheet opens with a newline, indents
// its four rules by 16 spaces and ends with a newline and 12 spaces. The arguments go in together
// in one pass, so %1 and %2 may repeat freely. Hovered and selected rows share the primary_soft
// background.
QString expected_row_sheet(const ThemeColors& c)
{
    return QStringLiteral("\n%1QFrame#navButton { color:%2; background:transparent; border:none; border-radius:8px; }\n"
                          "%1QFrame#navButton:hover { background:%3; }\n"
                          "%1QLabel#navText { color:%2; background:transparent; border:none; }\n"
                          "%1QFrame#navButton[selected='true'] { color:%2; background:%3; }\n%4")
        .arg(INDENT, c.text, c.primary_soft, QString(12, QLatin1Char(' ')));
}

// Whole sheet of the welcome and overview cards, but only the first part of the health frame's,
// which carries a tool-tip part after it.
QString expected_card_sheet(const ThemeColors& c)
{
    return QStringLiteral("QFrame { background:%1; border:1px solid %2; border-radius:9px; }").arg(c.card, c.border);
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // QVERIFY leaves its function with a bare return, so it needs one that returns void. That is
    // why the write stands apart from make_window, which has to return the window.
    void write_settings(const QByteArray& json) { QVERIFY(app_test::write_settings(dir, json)); }

    // Unlike the shared helper of the same name, this one reports an unwritten settings file as a
    // test failure instead of returning null. The window comes back built but not shown, which is
    // enough for tests of sheets, texts and fixed sizes.
    std::unique_ptr<MainWindow> make_window(const QByteArray& json)
    {
        write_settings(json);
        return app_test::start_main_window();
    }

private slots:
    // Runs before any data function, so those can already read THEMES() and the other tables that
    // enter_program_folder builds.
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }

    // A window that leaves a thread running when it goes would print this warning.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QThread.*[Dd]estroyed"))); }

    // Qt Test calls this after every test function and every data row, failed ones included, so no
    // row can start from the settings of the one before.
    void cleanup() { QFile::remove(app_test::settings_file(dir)); }

    void structure()
    {
        auto window = make_window("{}");
        // Sidebar order. Row i here and page i in the list below belong together; the last key,
        // "about", leads to info_page.
        const QStringList keys{"home", "cleaner", "boost", "debloat", "process", "gaming", "settings", "about"};
        // The count is compared first: a mismatch ends the test here, before the loop could index
        // past the end of the shorter list.
        QCOMPARE(window->nav_buttons.size(), keys.size());
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(window->nav_buttons[i]->property("nav_key").toString(), keys[i]);

        const QList<QWidget*> pages{window->home,          window->cleaner_page, window->boost_page,
                                    window->debloat_page,  window->process_page, window->gaming_page,
                                    window->settings_page, window->info_page};
        QCOMPARE(window->stack->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(window->stack->widget(i), pages[i]);
        QCOMPARE(window->stack->currentWidget(), window->home);
        QCOMPARE(window->windowTitle(), QStringLiteral("ZARUZA — SYSTEM OPTIMIZER v1.0"));
        // Delete-on-close, checked next, must stay off because a unique_ptr owns the window:
        // close() would otherwise delete it and the pointer would delete it a second time.
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));

        // Gauges show no invented figure before the first reading.
        QCOMPARE(window->home->metrics.size(), 4);
        for (CircularMetric* gauge : window->home->metrics)
            QCOMPARE(gauge->value, 0);

        // Only the process row has a shorter sidebar label; the selected row is the home row.
        QCOMPARE(window->nav_buttons[4]->textLabel()->text(), TEXTS().at("ita")["process_nav"]);
        // The sheet's [selected='true'] rule matches this same property. Comparing each row with
        // "is it the first" fails both when home is not selected and when another row is selected
        // too.
        for (SidebarNavRow* row : window->nav_buttons)
            QCOMPARE(row->property("selected").toBool(), row == window->nav_buttons[0]);
    }

    void scales_data()
    {
        // Row values are matched to these columns by position and by exact type, while QFETCH
        // finds them by name. The font column is a double, so 9.0 cannot be written as 9, which
        // would be an int.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("font_pt");
        QTest::addColumn<int>("home_bottom");
        QTest::addColumn<int>("settings_extra");
        QTest::addColumn<int>("overview_height");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("health_icon");

        // Font sizes stand in the ratio 0.9 : 1 : 1.15, and the window follows after rounding: 488
        // × 0.9 = 439.2 gives 439, and 761 × 1.15 = 875.15 gives 875. The overview height does not
        // follow plain rounding, since 117 × 0.9 = 105.3 but 106 is expected, and the home margin
        // even shrinks from 3 to 2 between compact and standard. Those two columns cannot be
        // worked out from the standard row.
        QTest::newRow("compact") << "compact" << QSize(439, 685) << 8.1 << 3 << 0 << 106 << 19 << 18;
        QTest::newRow("standard") << "standard" << QSize(488, 761) << 9.0 << 2 << 0 << 117 << 21 << 20;
        QTest::newRow("large") << "large" << QSize(561, 875) << 10.35 << 5 << 1 << 135 << 24 << 23;
    }

    void scales()
    {
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        QFETCH(double, font_pt);
        QFETCH(int, home_bottom);
        QFETCH(int, settings_extra);
        QFETCH(int, overview_height);
        QFETCH(int, icon);
        QFETCH(int, health_icon);

        auto window = make_window(QStringLiteral("{\"ui_scale\": \"%1\"}").arg(mode).toUtf8());
        QCOMPARE(UI_SCALE_MODE(), mode);
        QCOMPARE(window->size(), size);
        // The starting size is also the smallest one: the user may enlarge the window but not
        // shrink it below the size its scale gives.
        QCOMPARE(window->minimumSize(), size);
        // Sizes such as 10.35 have no exact binary form, so a scaled value may differ in its last
        // digits; the comparison allows for that.
        QVERIFY(qFuzzyCompare(QApplication::font().pointSizeF(), font_pt));

        QCOMPARE(window->home->home_layout->contentsMargins(), QMargins(0, 0, 0, home_bottom));
        QCOMPARE(window->home->overview->height(), overview_height);
        QCOMPARE(window->home->overview->minimumHeight(), overview_height);

        // The Settings page layout gets one pixel more at the bottom only on the large scale.
        SettingsPage reference{Settings(DEFAULT_SETTINGS())};
        // A bare page with the default settings, put through the plain geometry scaling, shows
        // what scaling alone yields; anything beyond it was added by the window. This must come
        // after the window is built, because UI_SCALE() then holds the scale of this row.
        apply_geometry_scale(&reference, UI_SCALE());
        QCOMPARE(window->settings_page->layout()->contentsMargins().bottom(),
                 reference.layout()->contentsMargins().bottom() + settings_extra);
        QCOMPARE(window->settings_page->layout()->contentsMargins().top(), reference.layout()->contentsMargins().top());

        for (SidebarNavRow* row : window->nav_buttons) {
            QCOMPARE(row->iconLabel()->size(), QSize(icon, icon));
            // The size is taken in device-independent pixels so that the check holds on any
            // display: at a pixel ratio of 2, a 24 px icon holds 48 by 48 real pixels and still
            // counts as 24.
            QCOMPARE(row->iconLabel()->pixmap().deviceIndependentSize().toSize(), QSize(icon, icon));
        }
        QCOMPARE(window->health->icon->size(), QSize(health_icon, health_icon));
        QCOMPARE(window->health->icon->pixmap().deviceIndependentSize().toSize(), QSize(health_icon, health_icon));

        // The long Italian "checking" text is shown whole, on one line or two, never cut off.
        QCOMPARE(window->health->good->text(), TEXTS().at("ita")["health_checking"]);
        const QFontMetrics metrics(window->health->good->font());
        // Room left for the text beside the icon: the card's width less both side margins, the
        // icon and one layout gap. Only an unwrapped label is measured against it, since a wrapped
        // one may go on to a second line.
        const int width = window->health->width() - window->health->layout()->contentsMargins().left()
            - window->health->layout()->contentsMargins().right() - window->health->icon->width()
            - window->health->layout()->spacing();
        if (!window->health->good->wordWrap())
            QVERIFY(metrics.horizontalAdvance(window->health->good->text()) <= width);
        // Shrinking the font to make the text fit has a floor of 7 pt, on the compact scale too.
        QVERIFY(window->health->good->font().pointSizeF() >= 7.0);
    }

    void sheets_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("quick_bg");
        QTest::addColumn<QString>("quick_fg");
        // Light and dark fill the quick button with their primary colour under white text;
        // signature takes its green with a dark text colour instead, so the button needs its own
        // two columns.
        QTest::newRow("light") << "light" << THEMES().light.primary << "#FFFFFF";
        QTest::newRow("dark") << "dark" << THEMES().dark.primary << "#FFFFFF";
        QTest::newRow("signature") << "signature" << THEMES().signature.green << "#10122A";
    }

    void sheets()
    {
        QFETCH(QString, theme);
        QFETCH(QString, quick_bg);
        QFETCH(QString, quick_fg);
        const ThemeColors& c = THEMES().at(theme);

        // No scale is given, so the 9pt and 8pt in the sheets below are the unscaled sizes.
        // English is named because Arabic would put another font family into them.
        auto window = make_window(QStringLiteral("{\"theme\": \"%1\", \"language\": \"eng\"}").arg(theme).toUtf8());
        QCOMPARE(window->styleSheet(),
                 QStringLiteral("QMainWindow { background:transparent; } QWidget#centralRoot { background:%1; "
                                "border-radius:12px; } QWidget { font-family:'Segoe UI'; }")
                     .arg(c.window));
        QCOMPARE(window->sidebar->styleSheet(),
                 QStringLiteral("QFrame { background:%1; border:none; }").arg(c.sidebar));
        QCOMPARE(window->home->welcome->styleSheet(), expected_card_sheet(c));
        QCOMPARE(window->home->overview->styleSheet(), expected_card_sheet(c));
        // Only the beginning is compared here: the tool-tip part that follows depends on the
        // health state and is checked in full by health_card.
        QVERIFY(window->health->styleSheet().startsWith(expected_card_sheet(c) + QStringLiteral("\n")));
        for (SidebarNavRow* row : window->nav_buttons)
            QCOMPARE(row->styleSheet(), expected_row_sheet(c));
        QCOMPARE(window->home->quick->styleSheet(),
                 QStringLiteral("QPushButton { background:%1; color:%2; border:none; border-radius:8px; font:600 9pt "
                                "'Segoe UI'; } QPushButton:hover { background:%3; } QPushButton:disabled { "
                                "background:%4; color:%5; }")
                     .arg(quick_bg, quick_fg, c.border_strong, c.primary_soft, c.muted));
        // There is no space between one rule's closing brace and the next selector, unlike in the
        // quick button's sheet, and the exact comparison depends on that. The border colour %3
        // also serves as the pressed background.
        QCOMPARE(window->donate_btn->styleSheet(),
                 QStringLiteral("QPushButton#donateButton { background:%1; color:%2; border:1px solid %3; "
                                "border-radius:9px; font:600 8pt 'Segoe UI'; padding:0 8px; }"
                                "QPushButton#donateButton:hover { background:%4; border-color:%5; }"
                                "QPushButton#donateButton:pressed { background:%3; }")
                     .arg(c.card, c.text, c.border, c.primary_soft, c.border_strong));

        // Applying again leaves every sheet as it was, the health frame with one tool-tip part.
        const QString health_sheet = window->health->styleSheet();
        window->apply_theme();
        window->apply_theme();
        QCOMPARE(window->health->styleSheet(), health_sheet);
        QCOMPARE(health_sheet.count(HEALTH_TOOLTIP_MARKER), 1);
    }

    void light_sheet_literal()
    {
        // One sheet spelled out in full, so a wrong colour key cannot hide behind the table.
        auto window = make_window("{}");
        // The settings are empty, so these literals also pin down which theme is the default.
        QCOMPARE(window->sidebar->styleSheet(), QStringLiteral("QFrame { background:#EEF6FD; border:none; }"));
        QCOMPARE(window->home->welcome->styleSheet(),
                 QStringLiteral("QFrame { background:#F9FCFF; border:1px solid #D8E6F3; border-radius:9px; }"));
    }

    void arabic()
    {
        auto window = make_window("{\"language\": \"ara\", \"ui_scale\": \"large\"}");
        QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        QVERIFY(window->styleSheet().contains(QStringLiteral("font-family:'Cairo'")));
        // The large scale multiplies sheet fonts by 1.15: 9pt becomes 10.35pt here, and the donate
        // button's 8pt becomes 9.2pt.
        QVERIFY(window->home->quick->styleSheet().contains(QStringLiteral("font:600 10.35pt 'Cairo'")));
        QVERIFY(window->donate_btn->styleSheet().contains(QStringLiteral("font:600 9.2pt 'Cairo'")));
        QCOMPARE(window->home->welcome_title->font().family(), QStringLiteral("Cairo"));
        QCOMPARE(window->health->good->font().family(), QStringLiteral("Cairo"));

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), test_patience::HANG_MS));
        // Mirrored, the sidebar lies to the right of the pages. The stack's origin is mapped into
        // the window because its own x() counts from its direct parent. Both this and the
        // controls' corner are retried, as the layout settles only after the window is shown.
        TRY_VERIFY(window->sidebar->x() > window->stack->mapTo(window.get(), QPoint(0, 0)).x());
        TRY_COMPARE(window->controls->pos(), QPoint(ui_px(6), ui_px(3)));
        window->close();
    }

    void card_widths()
    {
        auto window = make_window("{}");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), test_patience::HANG_MS));
        // Read again on every try: the evening-out runs once the layout has given the area its width.
        const auto half = [&] {
            // Two cards share a row with one gap between them, and integer division drops an odd
            // pixel: an area of 401 px with a gap of 10 gives 391 / 2 = 195. The lower bound of 1
            // covers an area that has no width yet.
            const int available =
                window->home->cards_host->contentsRect().width() - window->home->cards_grid->horizontalSpacing();
            return std::max(1, available / 2);
        };
        TRY_COMPARE(window->home->cards[0]->width(), half());
        // The maximum width is compared rather than the width, so a card left with an outdated cap
        // is caught even where the layout happens to give it the right width.
        for (FeatureCard* card : window->home->cards)
            QCOMPARE(card->maximumWidth(), half());
        // Left to right, the controls keep 6 px from the right edge and 3 px from the top: 90 px
        // wide in a 488 px window, they would start at 488 - 90 - 6 = 392. In Arabic they sit in
        // the left corner instead.
        TRY_COMPARE(window->controls->pos(), QPoint(window->width() - window->controls->width() - 6, 3));
        window->close();
    }

    void health_card_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<HealthResult>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QStringList>("lines");

        const ThemeColors& c = THEMES().dark;
        const QString schedule = QStringLiteral("Automatic check at startup and every 30 minutes.");
        // Seconds since the epoch, multiplied by 1000 for Qt's milliseconds. The card shows local
        // time, so the expected hour is computed with the machine's time zone instead of being
        // spelled out.
        const double at = 1700000000.0;
        const QString last = QStringLiteral("Last check: ")
            + QDateTime::fromMSecsSinceEpoch(qint64(at * 1000)).toLocalTime().toString(QStringLiteral("HH:mm"));

        QTest::newRow("checking") << "eng" << HealthResult{} << "Checking..." << c.muted
                                  << QStringList{QStringLiteral("Checking..."), schedule};
        // Without issues a single "no problems" line takes the place of the reasons, and a time of
        // 0.0 counts as no time, so the last-check line is left out.
        QTest::newRow("good, no issues, no time")
            << "eng" << HealthResult{QStringLiteral("good"), {}, 0.0} << "Good" << c.green
            << QStringList{QStringLiteral("No problems detected."), schedule};
        // An issue carries a text key and its placeholder values: "free" with "12.3" turns {free}
        // into the figure in the tool tip. The reasons come first, then the last check, then the
        // schedule.
        QTest::newRow("warning") << "eng"
                                 << HealthResult{QStringLiteral("warning"),
                                                 {{QStringLiteral("warning"),
                                                   QStringLiteral("health_reason_disk_warning"),
                                                   {{QStringLiteral("free"), QStringLiteral("12.3")}}}},
                                                 at}
                                 << "Attention"
                                 << "#F5C542"
                                 << QStringList{QStringLiteral("Low system drive space: 12.3 GB free."), last,
                                                schedule};
        // One critical and one warning reason, shown in English and in Italian.
        const HealthResult two_issues{QStringLiteral("critical"),
                                      {{QStringLiteral("critical"),
                                        QStringLiteral("health_reason_disk_critical"),
                                        {{QStringLiteral("free"), QStringLiteral("3.0")}}},
                                       {QStringLiteral("warning"),
                                        QStringLiteral("health_reason_shutdowns"),
                                        {{QStringLiteral("count"), QStringLiteral("4")}}}},
                                      at};
        QTest::newRow("critical, two issues")
            << "eng" << two_issues << "Critical"
            << "#F0525F"
            << QStringList{QStringLiteral("Critical system drive space: 3.0 GB free."),
                           QStringLiteral("4 unexpected shutdowns were detected in the last 7 days."), last, schedule};
        // Incomplete issues still give one line each: a placeholder without a value stays visible
        // as {count}, an unknown key is shown as the key itself, and an empty key leaves an empty
        // line. A missing time drops the last-check line just as 0.0 does.
        QTest::newRow("missing placeholder, unknown key, no key")
            << "eng"
            << HealthResult{QStringLiteral("warning"),
                            {{QStringLiteral("warning"), QStringLiteral("health_reason_hardware"), {}},
                             {QStringLiteral("warning"), QStringLiteral("no_such_key"), {}},
                             {QStringLiteral("warning"), QString(), {}}},
                            std::nullopt}
            << "Attention"
            << "#F5C542"
            << QStringList{QStringLiteral("{count} WHEA hardware errors were detected in the last 7 days."),
                           QStringLiteral("no_such_key"), QString(), schedule};

        const QString italian_schedule = QString::fromUtf8("Controllo automatico all’avvio e ogni 30 minuti.");
        const QString italian_last = QStringLiteral("Ultimo controllo: ")
            + QDateTime::fromMSecsSinceEpoch(qint64(at * 1000)).toLocalTime().toString(QStringLiteral("HH:mm"));
        QTest::newRow("checking, Italian") << "ita" << HealthResult{} << "Controllo in corso..." << c.muted
                                           << QStringList{QStringLiteral("Controllo in corso..."), italian_schedule};
        QTest::newRow("good, Italian") << "ita" << HealthResult{QStringLiteral("good"), {}, at} << "Buono" << c.green
                                       << QStringList{QStringLiteral("Nessun problema rilevato."), italian_last,
                                                      italian_schedule};
        // The same result as in the English row. Figures are inserted as the text they arrive in,
        // so Italian also shows 3.0 with a point.
        QTest::newRow("critical and warning, Italian")
            << "ita" << two_issues << "Critico"
            << "#F0525F"
            << QStringList{QStringLiteral("Spazio critico sul disco di sistema: 3.0 GB liberi."),
                           QStringLiteral("Rilevati 4 arresti imprevisti negli ultimi 7 giorni."), italian_last,
                           italian_schedule};
        QTest::newRow("warning, Italian")
            << "ita"
            << HealthResult{QStringLiteral("warning"),
                            {{QStringLiteral("warning"),
                              QStringLiteral("health_reason_disk_warning"),
                              {{QStringLiteral("free"), QStringLiteral("12.3")}}}},
                            at}
            << "Attenzione"
            << "#F5C542"
            << QStringList{QStringLiteral("Spazio ridotto sul disco di sistema: 12.3 GB liberi."), italian_last,
                           italian_schedule};
    }

    void health_card()
    {
        QFETCH(QString, language);
        QFETCH(HealthResult, result);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QFETCH(QStringList, lines);

        auto window = make_window(QStringLiteral("{\"theme\": \"dark\", \"language\": \"%1\"}").arg(language).toUtf8());
        // The "checking" rows hold a default result, which is not a finished check. It is not
        // passed on, so those rows test what the card shows straight after construction.
        if (result.is_finished_check())
            window->_update_system_health(result);
        QCOMPARE(window->health->good->text(), text);
        QCOMPARE(window->health->good->styleSheet(), QStringLiteral("color:%1; border:none;").arg(color));
        QCOMPARE(window->health->toolTip(), lines.join(QLatin1Char('\n')));
        // Qt hands a tool-tip event on to the parent when a child has no tip of its own. With the
        // label's left empty, hovering over it brings up the frame's full text.
        QVERIFY(window->health->label->toolTip().isEmpty());
        const QString tooltip_style =
            QStringLiteral("QToolTip { color:%1; background-color:%2; border:1px solid %3; padding:6px; }")
                .arg(color, THEMES().dark.card, THEMES().dark.border_strong);
        QCOMPARE(window->health->styleSheet(),
                 expected_card_sheet(THEMES().dark) + QStringLiteral("\n") + HEALTH_TOOLTIP_MARKER
                     + QStringLiteral("\n") + tooltip_style);
        // One fully opaque pixel in the state colour proves that the icon was tinted. Smoothed
        // edges are partly transparent and are passed over. QColor::name() returns lower-case hex,
        // so it is raised to match the colours of the table, which must be written in upper case.
        const QImage icon = window->health->icon->pixmap().toImage();
        bool has_state_colour = false;
        for (int y = 0; y < icon.height() && !has_state_colour; ++y)
            for (int x = 0; x < icon.width() && !has_state_colour; ++x)
                has_state_colour =
                    icon.pixelColor(x, y).alpha() == 255 && icon.pixelColor(x, y).name().toUpper() == color;
        QVERIFY(has_state_colour);

        // Re-rendering and a language switch keep exactly one tool-tip part.
        window->_render_system_health();
        window->set_lang(QStringLiteral("ita"));
        QCOMPARE(window->health->styleSheet().count(HEALTH_TOOLTIP_MARKER), 1);
    }

    void unusable_health_result_is_not_shown()
    {
        auto window = make_window("{\"language\": \"eng\"}");
        const QString checking = window->health->good->text();
        // Each of these carries a valid time, so the state alone is what gets it refused: empty,
        // still checking, or unknown.
        for (const QString& state : {QString(), QStringLiteral("checking"), QStringLiteral("bogus")})
            window->_update_system_health(HealthResult{state, {}, 1700000000.0});
        QCOMPARE(window->health->good->text(), checking);
        // The stored result must be unchanged as well as the text, because a later re-render, such
        // as on a language switch, would otherwise bring the refused state onto the card.
        QCOMPARE(window->health->result.state, QStringLiteral("checking"));

        // A refused result must not wipe out a good one either: the card stays at "Good" after the
        // unknown state arrives.
        window->_update_system_health(HealthResult{QStringLiteral("good"), {}, 1700000000.0});
        window->_update_system_health(HealthResult{QStringLiteral("bogus"), {}, 1700000000.0});
        QCOMPARE(window->health->good->text(), QStringLiteral("Good"));
    }

    void frame_sheet_marker()
    {
        const QString style = QStringLiteral("QToolTip { color:#000000; }");
        // White space at the end of the frame sheet is trimmed before the marker goes in, so
        // exactly one newline separates the two parts.
        QCOMPARE(with_health_tooltip(QStringLiteral("QFrame { a:b; }  \n\n"), style),
                 QStringLiteral("QFrame { a:b; }\n") + HEALTH_TOOLTIP_MARKER + QStringLiteral("\n") + style);
        // A sheet that already has a tool-tip part gets it replaced: "old" disappears and the
        // outcome equals a first application to the bare sheet. This is what lets the theme be
        // applied repeatedly without the sheet growing.
        const QString once = with_health_tooltip(QStringLiteral("QFrame { a:b; }"), QStringLiteral("old"));
        QCOMPARE(with_health_tooltip(once, style), with_health_tooltip(QStringLiteral("QFrame { a:b; }"), style));
    }
};

// Supplies main() with a QApplication, which must exist before any widget is built. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
