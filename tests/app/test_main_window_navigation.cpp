// Navigation, the remembered page, the quick-scan button and the shutdown of a main window
// built in-process in a temporary program folder.

#include "../tools/patience.h"
#include "../tools/refused_writes.h"
#include "app_test_support.h"

#include "app/health_card.h"
#include "app/home_page.h"
#include "app/main_window.h"
#include "boost/boost_page.h"
#include "cleaner/cleaner_page.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/ui_scale.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"
#include "pages/settings_page.h"
#include "widgets/sidebar_nav_row.h"
#include "widgets/window_controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace zaruza;

// Builds a real MainWindow from a given settings JSON and checks three places that can disagree:
// what the widgets show, what the window's preferences hold in memory, and the exact bytes of the
// settings file. Page changes go through select_nav, which may store the page; live theme and
// language switches must leave preferences and file alone. The storage tests read the file once
// the window exists and use that reading as their baseline. Quick-scan reports are played in by
// emitting the cleaner page's signals.
class TestMainWindowNavigation : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString settings_file() const { return app_test::settings_file(dir); }
    QByteArray read_settings() const { return app_test::read_settings(dir); }

    std::unique_ptr<MainWindow> make_window(const QByteArray& json) { return app_test::make_window(dir, json); }

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }

    // The settings file as the program writes it: the seven keys in order, two-space indent.
    static QByteArray file_text(const char* language, const char* remember, const char* last_page)
    {
        // Only language is quoted here; remember and last_page go in as raw JSON, so a caller
        // passes 2 as it is and "cleaner" with its own quotes. The result is compared byte for
        // byte, CRLF line ends and the missing final newline included.
        return QByteArray("{\r\n  \"theme\": \"light\",\r\n  \"language\": \"") + language
            + "\",\r\n  \"ui_scale\": \"standard\",\r\n  \"remember_last_page\": " + remember + ",\r\n  \"last_page\": "
            + last_page + ",\r\n  \"gaming_profile\": \"recommended\",\r\n  \"auto_game_scan\": true\r\n}";
    }

    void remembered_page_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("written");  // the file afterwards; empty: nothing written

        // Starting from a stored home, choosing cleaner is a change and must be written, while
        // choosing home again must not touch the file.
        const QByteArray remember = "{\"remember_last_page\": true, \"last_page\": \"home\", \"language\": \"eng\"}";
        QTest::newRow("another remembered page") << remember << "cleaner" << file_text("eng", "true", "\"cleaner\"");
        QTest::newRow("info page") << remember << "about" << file_text("eng", "true", "\"about\"");
        QTest::newRow("gaming page") << remember << "gaming" << file_text("eng", "true", "\"gaming\"");
        QTest::newRow("the stored page") << remember << "home" << QByteArray();
        QTest::newRow("debloat is never stored") << remember << "debloat" << QByteArray();
        QTest::newRow("process is never stored") << remember << "process" << QByteArray();
        QTest::newRow("remembering off") << QByteArray("{\"remember_last_page\": false}") << "cleaner" << QByteArray();
        // Zero counts as off, while the 2 in the last row counts as on and is written back as 2,
        // not turned into true.
        QTest::newRow("remembering zero") << QByteArray("{\"remember_last_page\": 0}") << "boost" << QByteArray();
        // The number 5 is not a page key, so even selecting home counts as a change. The missing
        // remember_last_page comes out as true, so remembering is on by default.
        QTest::newRow("stored page not a text") << QByteArray("{\"last_page\": 5, \"language\": \"eng\"}") << "home"
                                                << file_text("eng", "true", "\"home\"");
        QTest::newRow("remembering as a number") << QByteArray("{\"remember_last_page\": 2, \"language\": \"eng\"}")
                                                 << "settings" << file_text("eng", "2", "\"settings\"");
    }

    void remembered_page()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, key);
        QFETCH(QByteArray, written);

        auto window = make_window(settings);
        QVERIFY(window);
        const QByteArray before = read_settings();
        // Live switches are not stored by navigation: the file keeps the saved language and theme.
        window->set_lang(QStringLiteral("ita"));
        window->set_theme(QStringLiteral("dark"));
        window->select_nav(key);

        QCOMPARE(window->current_page_key, key);
        QCOMPARE(window->stack->currentWidget(), window->page_for(key));
        QCOMPARE(window->page_title->text(), TEXTS().at(QStringLiteral("ita"))[key]);
        // Counting the selected rows catches an old row that stays marked after the page changes.
        int marked = 0;
        for (SidebarNavRow* row : window->nav_buttons)
            marked += row->property("selected").toBool() ? 1 : 0;
        QCOMPARE(marked, 1);

        if (written.isEmpty()) {
            QCOMPARE(read_settings(), before);
        } else {
            QCOMPARE(read_settings(), written);
            QCOMPARE(temporariesBeside(dir.path(), QStringLiteral("zaruza_settings.json")), QStringList{});
            // Selecting the same page again writes nothing.
            QFile file(settings_file());
            // The marker makes any write visible: comparing with the expected text again could not
            // tell an untouched file from one rewritten with the same content.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("marker");
            file.close();
            window->select_nav(key);
            QCOMPARE(read_settings(), QByteArray("marker"));
        }
        window->close();
    }

    void failed_remember_write_is_ignored()
    {
        auto window = make_window("{\"language\": \"eng\"}");
        QVERIFY(window);
        const QByteArray before = read_settings();
        {
            // The refusal object lives only for this block, so it covers the page change and
            // nothing after it.
            FileWritesRefused refused;
            window->select_nav(QStringLiteral("boost"));
        }
        QCOMPARE(window->stack->currentWidget(), window->boost_page);
        // Memory and file part ways here: the preferences already say boost, while the file keeps
        // its earlier bytes.
        QCOMPARE(window->preferences.text("last_page"), QStringLiteral("boost"));
        QCOMPARE(read_settings(), before);
        window->close();
    }

    void live_switches()
    {
        auto window = make_window("{\"language\": \"eng\"}");
        QVERIFY(window);
        const QByteArray before = read_settings();
        // A planted status tells the two switches apart: the theme switch must keep it, the
        // language switch must replace it with the Arabic subtitle.
        window->settings_page->show_status(QStringLiteral("saved"), QStringLiteral("success"));

        window->set_theme(QStringLiteral("signature"));
        QCOMPARE(window->theme, QStringLiteral("signature"));
        QVERIFY(window->settings_page->theme_buttons.value(QStringLiteral("signature"))->isChecked());
        QCOMPARE(window->settings_page->status->text(), QStringLiteral("saved"));  // a theme switch keeps it

        window->set_lang(QStringLiteral("ara"));
        QCOMPARE(window->lang, QStringLiteral("ara"));
        QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(window->settings_page->language_combo->currentData().toString(), QStringLiteral("ara"));
        QCOMPARE(window->settings_page->status->text(), TEXTS().at(QStringLiteral("ara"))["settings_subtitle"]);
        // Right to left puts the controls at the left edge. The position is polled because the
        // layout may settle only once events run.
        TRY_COMPARE(window->controls->pos(), QPoint(ui_px(6), ui_px(3)));

        // Names outside the tables change nothing.
        window->set_lang(QStringLiteral("xyz"));
        window->set_theme(QStringLiteral("blue"));
        QCOMPARE(window->lang, QStringLiteral("ara"));
        QCOMPARE(window->theme, QStringLiteral("signature"));

        window->set_lang(QStringLiteral("eng"));
        QCOMPARE(window->layoutDirection(), Qt::LeftToRight);
        // Left to right, x is measured from the right edge: with a window 1000 wide, controls 120
        // wide and a scaled margin of 6, x is 874.
        TRY_COMPARE(window->controls->pos(), QPoint(window->width() - window->controls->width() - ui_px(6), ui_px(3)));
        QCOMPARE(window->preferences.text("language"), QStringLiteral("eng"));
        // The live theme is signature by now, so light here shows that the switch did not reach
        // the preferences.
        QCOMPARE(window->preferences.text("theme"), QStringLiteral("light"));
        QCOMPARE(read_settings(), before);
        window->close();
    }

    void quick_scan_button()
    {
        auto window = make_window("{\"language\": \"eng\", \"remember_last_page\": false}");
        QVERIFY(window);
        const TextTable& t = TEXTS().at(QStringLiteral("eng"));
        window->run_quick_scan();
        // Checked straight after the call, before events run, so the button has to be disabled
        // within run_quick_scan itself.
        QVERIFY(!window->home->quick->isEnabled());
        QCOMPARE(window->home->quick->text(), t["quick_running"]);
        QCOMPARE(window->stack->currentWidget(), window->cleaner_page);
        // A theme switch while it runs keeps the running label.
        window->set_theme(QStringLiteral("dark"));
        QCOMPARE(window->home->quick->text(), t["quick_running"]);

        // A cleaning run's report ends the quick scan without a summary.
        window->cleaner_page->status->setText(QStringLiteral("page report"));
        // The signal is emitted by hand and the checks follow without a turn of the event loop, so
        // the button must recover within the emit.
        emit window->cleaner_page->scan_completed(CleanerResult{1, 0, 10, true, {}, {}});
        QVERIFY(window->home->quick->isEnabled());
        QCOMPARE(window->home->quick->text(), t["quick"]);
        QCOMPARE(window->cleaner_page->status->text(), QStringLiteral("page report"));
        // A report that no quick scan waits for changes nothing.
        emit window->cleaner_page->scan_failed(QStringLiteral("boom"));
        QVERIFY(window->home->quick->isEnabled());
        window->close();
    }

    // QtTest calls this after each test and each data row, failed ones too, so no settings carry
    // over to the next.
    void cleanup() { QFile::remove(settings_file()); }

    void shutdown_stops_everything()
    {
        auto window = make_window("{}");
        QVERIFY(window);
        // Without this check, an inactive timer after the close could simply mean that it had not
        // started.
        QVERIFY(window->boost_page->_foreground_timer->isActive());
        window->close();
        // Nothing is waited for here: close() must have stopped both monitors by the time it
        // returns.
        QVERIFY(window->system_overview_monitor->is_stopped());
        QVERIFY(window->system_health_monitor->is_stopped());
        QVERIFY(!window->boost_page->_foreground_timer->isActive());
        QVERIFY(!window->isVisible());
        // Closing again is harmless.
        window->close();
    }
};

QTEST_MAIN(TestMainWindowNavigation)
#include "test_main_window_navigation.moc"
