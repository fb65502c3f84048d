// Navigation, the remembered page, the quick-scan button and the shutdown of a main window
// built in-process in a temporary program folder.

#include "app/main_window.h"
#include "app/startup.h"
#include "cleaner/cleaner_page.h"
#include "core/foundation.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/ui_scale.h"
#include "boost/boost_page.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"
#include "widgets/sidebar_nav_row.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace zaruza;

class TestMainWindowNavigation : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString settings_file() const { return dir.filePath(QStringLiteral("zaruza_settings.json")); }

    QByteArray read_settings() const
    {
        QFile file(settings_file());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<MainWindow> make_window(const QByteArray& json)
    {
        QFile file(settings_file());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        file.write(json);
        file.close();
        const Settings settings = load_settings();
        set_ui_scale_mode(settings.text("ui_scale"));
        configure_application(settings);
        return std::make_unique<MainWindow>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/assets"),
                            dir.filePath(QStringLiteral("assets"))));
        set_base_for_testing(dir.path());
        init_foundation();
    }

    void remembered_page_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("written");

        const QByteArray remember = "{\"remember_last_page\": true, \"last_page\": \"home\", \"language\": \"eng\"}";
        QTest::newRow("another remembered page") << remember << "cleaner" << true;
        QTest::newRow("the stored page") << remember << "home" << false;
        QTest::newRow("debloat is never stored") << remember << "debloat" << false;
        QTest::newRow("process is never stored") << remember << "process" << false;
        QTest::newRow("remembering off") << QByteArray("{\"remember_last_page\": false}") << "cleaner" << false;
    }

    void remembered_page()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, key);
        QFETCH(bool, written);

        auto window = make_window(settings);
        QVERIFY(window);
        const QByteArray before = read_settings();
        window->set_lang(QStringLiteral("ita"));  // a live switch is never stored by navigation
        window->select_nav(key);

        QCOMPARE(window->current_page_key, key);
        QCOMPARE(window->stack->currentWidget(), window->page_for(key));
        int marked = 0;
        for (SidebarNavRow* row : window->nav_buttons)
            marked += row->property("selected").toBool() ? 1 : 0;
        QCOMPARE(marked, 1);

        if (!written) {
            QCOMPARE(read_settings(), before);
        } else {
            const Settings stored = load_settings();
            QCOMPARE(stored.text("last_page"), key);
            QCOMPARE(stored.text("language"), QStringLiteral("eng"));
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("zaruza_settings.tmp"))));
        }
        window->close();
    }

    void quick_scan_button()
    {
        auto window = make_window("{\"language\": \"eng\", \"remember_last_page\": false}");
        QVERIFY(window);
        const TextTable& t = TEXTS().at(QStringLiteral("eng"));
        window->run_quick_scan();
        QVERIFY(!window->quick->isEnabled());
        QCOMPARE(window->quick->text(), t["quick_running"]);
        QCOMPARE(window->stack->currentWidget(), window->cleaner_page);
        // A theme switch while it runs keeps the running label.
        window->set_theme(QStringLiteral("dark"));
        QCOMPARE(window->quick->text(), t["quick_running"]);

        // A cleaning run's report ends the quick scan without a summary.
        window->cleaner_page->status->setText(QStringLiteral("page report"));
        emit window->cleaner_page->scan_completed(CleanerResult{1, 0, 10, true});
        QVERIFY(window->quick->isEnabled());
        QCOMPARE(window->quick->text(), t["quick"]);
        QCOMPARE(window->cleaner_page->status->text(), QStringLiteral("page report"));
        // A report that no quick scan waits for changes nothing.
        emit window->cleaner_page->scan_failed(QStringLiteral("boom"));
        QVERIFY(window->quick->isEnabled());
        window->close();
    }

    void shutdown_stops_everything()
    {
        auto window = make_window("{}");
        QVERIFY(window);
        QVERIFY(window->boost_page->_foreground_timer->isActive());
        window->close();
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
