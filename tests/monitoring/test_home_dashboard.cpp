// The home dashboard's live parts, on a main window built against fake statistics.

#include "app/health_card.h"
#include "app/home_page.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "cleaner/cleaner_page.h"
#include "core/foundation.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/ui_scale.h"
#include "debloat/debloat_window.h"
#include "gaming/gaming_mode_page.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"
#include "platform/testing/fake_platform_builder.h"
#include "processes/process_manager_window.h"
#include "widgets/circular_metric.h"
#include "widgets/feature_card.h"

#include "../tools/patience.h"
#include "monitor_machine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zaruza;
using namespace monitor_machine;

// Builds a real MainWindow for each test on a fake machine and a temporary base folder, then hands
// it metric samples and cleaner reports directly and looks at its widgets. The base folder is set
// once for the whole class; settings file, machine, platform and window are made anew by init().
// The window depends on the platform in `scope`, which comes from `machine`, so it is destroyed
// first, both in cleanup() and by the order of these members.
class TestHomeDashboard : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    Machine machine;
    std::unique_ptr<ScopedPlatform> scope;
    std::unique_ptr<MainWindow> window;

    // The values come in the order of the home page's list: CPU, RAM, GPU, storage.
    QList<int> gauges() const
    {
        QList<int> values;
        for (const CircularMetric* gauge : window->home->metrics)
            values << gauge->value;
        return values;
    }
    // Leaves out the time stamps, so a test can compare the kept loads by themselves.
    QList<std::pair<double, double>> loads() const
    {
        QList<std::pair<double, double>> out;
        for (const LoadSample& s : window->load_samples())
            out.append({s.cpu, s.ram});
        return out;
    }
    // Takes the place of the stopped overview monitor. An empty optional is a reading that could
    // not be taken.
    void sample(std::optional<int> cpu, std::optional<int> ram, std::optional<int> gpu, std::optional<int> storage)
    {
        window->_update_system_overview(MetricsSample{cpu, ram, gpu, storage});
    }
    // Builds the window anew from a settings file in another language, as a start in it would.
    void start_in(const QString& language)
    {
        // The old window goes before the file is rewritten; the language is read only while the
        // new one is being set up.
        window.reset();
        QVERIFY(write_settings(QStringLiteral(R"({"language": "%1", "remember_last_page": false})").arg(language)));
        start_window();
    }
    bool write_settings(const QString& json)
    {
        // The file is closed on return, so load_settings() then finds the whole text.
        QFile file(dir.filePath("zaruza_settings.json"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(json.toUtf8()) > 0;
    }
    // Reads the file write_settings() left, so that one has to be called first. Scale and
    // application settings are applied before the window is built, as its widgets are created
    // under them.
    void start_window()
    {
        const Settings settings = load_settings();
        set_ui_scale_mode(settings.text("ui_scale"));
        configure_application(settings);
        window = std::make_unique<MainWindow>();
        // The test hands the samples over itself.
        window->system_overview_monitor->stop();
        window->system_health_monitor->stop();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The base folder is moved to the temporary one below, so the assets beside the test
        // program have to be reachable from there.
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + "/assets", dir.filePath("assets")));
        // Set before init_foundation(), so that what it sets up uses the temporary folder and not
        // the program's own.
        set_base_for_testing(dir.path());
        init_foundation();
    }

    void init()
    {
        machine = Machine{};
        // In place before the window is built, because the window already queries the statistics
        // during its construction.
        scope = std::make_unique<ScopedPlatform>(machine.platform());
        QVERIFY(write_settings(R"({"language": "eng", "remember_last_page": false})"));
        start_window();
    }
    // The window is destroyed while the fake platform is still installed, since its pages and
    // monitors may use it until the end.
    void cleanup()
    {
        window.reset();
        scope.reset();
    }

    void gauges_follow_samples_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("storage");  // the Storage gauge's caption
        QTest::newRow("English") << "eng"
                                 << "Storage";
        QTest::newRow("Italian") << "ita"
                                 << "Disco";
        QTest::newRow("Arabic") << "ara" << TEXTS().at("ara")["storage"];
    }
    void gauges_follow_samples()
    {
        QFETCH(QString, language);
        QFETCH(QString, storage);
        if (language != u"eng")
            start_in(language);
        QStringList captions;
        for (const CircularMetric* gauge : window->home->metrics)
            captions << gauge->display_label;
        QCOMPARE(captions, (QStringList{"CPU", "RAM", "GPU", storage}));

        // Before the first sample the gauges stand at 0.
        QCOMPARE(gauges(), (QList<int>{0, 0, 0, 0}));
        // Each gauge shows its own reading (these samples leave the kept loads before the next).
        machine.clock().setMonotonic(100.0);
        sample(21, 43, 65, 87);
        QCOMPARE(gauges(), (QList<int>{21, 43, 65, 87}));
        QCOMPARE(window->gaming_page->_last_metrics, (MetricsSample{21, 43, 65, 87}));
        // Switches the language away and back, then sends new values: the gauges must still take
        // their own readings after the texts have been redone.
        window->set_lang(language == u"eng" ? QStringLiteral("ita") : QStringLiteral("eng"));
        window->set_lang(language);
        sample(12, 34, 56, 78);
        QCOMPARE(gauges(), (QList<int>{12, 34, 56, 78}));

        // Loads are kept for 300 s, so at 500 those from 100 are dropped and a single one is left.
        machine.clock().setMonotonic(500.0);
        // The missing GPU reading leaves that gauge at 56 from the sample before, while the other
        // three move on.
        sample(20, 50, std::nullopt, 71);
        QCOMPARE(gauges(), (QList<int>{20, 50, 56, 71}));
        QCOMPARE(window->load_samples(), (std::vector<LoadSample>{{500.0, 20.0, 50.0}}));

        sample(std::nullopt, std::nullopt, std::nullopt, std::nullopt);  // a failed sample
        QCOMPARE(gauges(), (QList<int>{20, 50, 56, 71}));
        QCOMPARE(window->load_samples().size(), std::size_t(1));
        // The gaming page takes over the empty sample, unlike the gauges, which keep the last
        // values they showed.
        QVERIFY(window->gaming_page->_last_metrics.empty());

        sample(0, std::nullopt, 3, 71);  // 0 is a value; without RAM no load sample
        QCOMPARE(gauges(), (QList<int>{0, 50, 3, 71}));
        QCOMPARE(window->load_samples().size(), std::size_t(1));
        // The gaming page holds the sample as it came, with the gap for RAM, while the RAM gauge
        // still shows 50.
        QCOMPARE(window->gaming_page->_last_metrics, (MetricsSample{0, std::nullopt, 3, 71}));
        sample(5, 5, std::nullopt, std::nullopt);  // GPU and storage keep their last values
        QCOMPARE(gauges(), (QList<int>{5, 5, 3, 71}));
    }

    // At 400 the sample from 99.9 is 300.1 s old and is dropped, while the one from 100.0 is
    // exactly 300 s old and stays. The oldest kept sample comes first.
    void load_samples_kept_for_300_seconds()
    {
        machine.clock().setMonotonic(99.9);
        sample(10, 10, 0, 0);
        machine.clock().setMonotonic(100.0);
        sample(20, 20, 0, 0);
        machine.clock().setMonotonic(400.0);
        sample(30, 30, 0, 0);
        QCOMPARE(loads(), (QList<std::pair<double, double>>{{20, 20}, {30, 30}}));
    }

    void quick_scan_summary_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("cpu");
        QTest::addColumn<double>("ram");
        QTest::addColumn<QString>("systemDrive");
        QTest::addColumn<bool>("diskReadable");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("idle");  // the button's text, before and after
        QTest::addColumn<QString>("running");  // and while the scan runs
        const QString english_idle = QStringLiteral("Quick Scan");
        const QString english_running = QString::fromUtf8("Scanning…");
        const QString italian_idle = QStringLiteral("Scansione rapida");
        const QString italian_running = QString::fromUtf8("Scansione in corso…");
        // Halves go to the even neighbour: 12.5 becomes 12, 13.5 becomes 14 and the disk's 62.5
        // becomes 62. Rounding halves up would show 13 and 63.
        QTest::newRow("ties to even") << "eng" << 12.5 << 13.5 << "" << true
                                      << QString::fromUtf8("Quick Scan completed • CPU 12% • RAM 14% • Disk 62%")
                                      << english_idle << english_running;
        // The share shown is 30 %, that of D:, so the drive must come from SystemDrive and not be
        // fixed to C:.
        QTest::newRow("another system drive") << "eng" << 7.0 << 50.2 << "D:" << true
                                              << QString::fromUtf8("Quick Scan completed • CPU 7% • RAM 50% • Disk 30%")
                                              << english_idle << english_running;
        // The disk part is left out of the summary when the drive cannot be read; CPU and RAM are
        // still shown.
        QTest::newRow("unreadable drive")
            << "eng" << 7.0 << 50.2 << "" << false << QString::fromUtf8("Quick Scan completed • CPU 7% • RAM 50%")
            << english_idle << english_running;
        QTest::newRow("ties to even, Italian")
            << "ita" << 12.5 << 13.5 << "" << true
            << QString::fromUtf8("Scansione rapida completata • CPU 12% • RAM 14% • Disco 62%") << italian_idle
            << italian_running;
        QTest::newRow("unreadable drive, Italian")
            << "ita" << 7.0 << 50.2 << "" << false
            << QString::fromUtf8("Scansione rapida completata • CPU 7% • RAM 50%") << italian_idle << italian_running;
    }
    void quick_scan_summary()
    {
        QFETCH(QString, language);
        QFETCH(double, cpu);
        QFETCH(double, ram);
        QFETCH(QString, systemDrive);
        QFETCH(bool, diskReadable);
        QFETCH(QString, status);
        QFETCH(QString, idle);
        QFETCH(QString, running);
        if (language != u"eng")
            start_in(language);
        QCOMPARE(window->home->quick->text(), idle);
        machine.stats().setCpuLoad(cpu);
        machine.stats().setMemoryLoad(ram);
        // Both drives get different numbers, so a summary made from the wrong one shows a wrong
        // percentage.
        for (const auto& [drive, usage] :
             {std::pair{"C:\\", DiskUsage{1000, 375, 62.5}}, std::pair{"D:\\", DiskUsage{1000, 700, 30.0}}}) {
            if (diskReadable)
                machine.stats().setDiskUsage(drive, usage);
            else
                machine.stats().setDiskUsage(drive, Error::notFound("no such drive"));
        }
        // Left unset for an empty column, in which case the summary is expected to fall back to
        // C:.
        if (!systemDrive.isEmpty())
            machine.env().set("SystemDrive", systemDrive.toStdString());

        // The click has to lock the button, change its text and open the cleaner page at once,
        // before any report has come.
        window->home->quick->click();
        QVERIFY(!window->home->quick->isEnabled());
        QCOMPARE(window->home->quick->text(), running);
        QCOMPARE(window->stack->currentWidget(), window->cleaner_page);
        // The test sends the cleaner's report itself. The summary is written and the button freed
        // during the emit, so nothing has to be waited for.
        emit window->cleaner_page->scan_completed(CleanerResult{});
        QVERIFY(window->home->quick->isEnabled());
        QCOMPARE(window->home->quick->text(), idle);
        QCOMPARE(window->cleaner_page->status->text(), status);
        // The last query must name the root with its backslash, such as "D:\\" in the source, and
        // not the bare "D:" found in the environment.
        QCOMPARE(machine.stats().diskQueries().back(),
                 (systemDrive.isEmpty() ? QString("C:") : systemDrive).toStdString() + "\\");
    }

    void feature_cards_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("card");  // its place in the grid, row by row
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");  // the page it leads to
        QTest::addColumn<bool>("scans");  // whether it starts a quick scan
        QTest::newRow("cleaner, Italian") << "ita" << 0 << "cleaner"
                                          << "cleaner" << true;
        QTest::newRow("boost") << "eng" << 1 << "boost"
                               << "boost" << false;
        QTest::newRow("debloat, Italian") << "ita" << 2 << "debloat"
                                          << "debloat" << false;
        QTest::newRow("gaming") << "eng" << 3 << "gaming"
                                << "gaming" << false;
    }
    // Goes from the card's place in the grid through its click to the page it opens. The cleaner
    // card also starts a quick scan, which locks the button; the other three only change the page.
    void feature_cards()
    {
        QFETCH(QString, language);
        QFETCH(int, card);
        QFETCH(QString, key);
        QFETCH(QString, page);
        QFETCH(bool, scans);
        if (language != u"eng")
            start_in(language);
        QCOMPARE(window->home->cards.size(), 4);
        FeatureCard* feature = window->home->cards[card];
        QCOMPARE(feature->key, key);
        // The grid is two columns wide, so card 2 sits in row 1, column 0.
        QCOMPARE(window->home->cards_grid->itemAtPosition(card / 2, card % 2)->widget(), feature);

        QTest::mouseClick(feature, Qt::LeftButton);
        QCOMPARE(window->current_page_key, page);
        // The position of a page in the stack is fixed, so inserting or moving one means changing
        // this list too: "debloat" has to be at index 3.
        const QStringList stack_order{"home", "cleaner", "boost", "debloat", "process", "gaming", "settings", "about"};
        QCOMPARE(window->stack->currentIndex(), stack_order.indexOf(page));
        QCOMPARE(window->page_title->text(), TEXTS().at(language)[page]);
        QCOMPARE(window->home->quick_scan_running(), scans);
        QCOMPARE(window->home->quick->isEnabled(), !scans);
        // The debloat window is created when its page is opened and not before. None of these
        // cards leads to the processes, so that window must not exist yet.
        QCOMPARE(bool(window->debloat_window), page == u"debloat");
        QVERIFY(!window->process_window);
    }

    void window_primes_its_cpu_reading()
    {
        // The first summary measures from the window's own first query, made while it was built.
        const auto gui = std::this_thread::get_id();
        // Queries made by other threads, such as a monitor's, are in this list too, so the test
        // counts those of its own thread.
        const auto threads = machine.stats().cpuQueryThreads();
        QCOMPARE(std::count(threads.begin(), threads.end(), gui), 1);
        window->run_quick_scan();
        emit window->cleaner_page->scan_completed(CleanerResult{});
        const auto after = machine.stats().cpuQueryThreads();
        // Two in all: the one made during the build and one for the summary.
        QCOMPARE(std::count(after.begin(), after.end(), gui), 2);
    }

    // Covers the ways in which a quick scan ends without writing its summary: a cleaning was
    // reported, or the scan failed. In both the button must be released, or no further quick scan
    // could be started from home.
    void quick_scan_end_without_summary()
    {
        window->run_quick_scan();
        CleanerResult cleaning;
        // Marks the report as that of a cleaning, so the page's own text has to stay.
        cleaning.clean = true;
        window->cleaner_page->status->setText("Cleaned.");
        emit window->cleaner_page->scan_completed(cleaning);
        QVERIFY(window->home->quick->isEnabled());
        QCOMPARE(window->cleaner_page->status->text(), QString("Cleaned."));

        window->run_quick_scan();
        emit window->cleaner_page->scan_failed("denied");
        QVERIFY(window->home->quick->isEnabled());
        QCOMPARE(window->home->quick->text(), QString("Quick Scan"));

        // A report nobody asked for from home leaves the page's text alone.
        window->cleaner_page->status->setText("Page report");
        emit window->cleaner_page->scan_completed(CleanerResult{});
        QCOMPARE(window->cleaner_page->status->text(), QString("Page report"));
    }

    void health_card_gets_the_check()
    {
        constexpr std::uint64_t GIB = 1073741824ULL;
        // Set before the window is built. 5 % free is under the critical limit of 8 %, so the
        // first check alone turns the card to "Critical".
        machine.stats().setDiskUsage("C:\\", DiskUsage{100 * GIB, 5 * GIB, 95.0});
        // A second window beside the one from init(), whose health monitor start_window() has
        // stopped. In this one it is left running so that the real first check arrives.
        auto checked = std::make_unique<MainWindow>();
        checked->system_overview_monitor->stop();
        // The window starts its health monitor while it is built, and the first check comes
        // 700 ms after that.
        QElapsedTimer since_built;
        // Started after the build, while the delay already counts from within it, so the check may
        // come earlier than 700 ms on this clock. Only the upper bound can be tested.
        since_built.start();
        TRY_COMPARE(checked->health->good->text(), QString("Critical"));
        QVERIFY2(
            since_built.elapsed() < SystemHealthMonitor::FIRST_CHECK_DELAY_MS + test_patience::MARGIN_MS,
            qPrintable(
                QStringLiteral("the first check came %1 ms after the window was built").arg(since_built.elapsed())));
        // The issue stands on the first line of the tool tip and the time of the check on the next
        // one.
        const QStringList tip = checked->health->toolTip().split(u'\n');
        QCOMPARE(tip.value(0), QString("Critical system drive space: 5.0 GB free."));
        QVERIFY(tip.value(1).startsWith("Last check: "));
    }

    void quick_scan_while_cleaner_busy_only_navigates()
    {
        // The thread is never started; a pointer that is not null is enough for the page to count
        // as busy.
        QThread busy;
        window->cleaner_page->worker_thread = &busy;
        window->run_quick_scan();
        // The button stays enabled, so no quick scan has been marked as running; otherwise it
        // would wait for the end of a scan it did not start.
        QVERIFY(window->home->quick->isEnabled());
        QCOMPARE(window->stack->currentWidget(), window->cleaner_page);
        // Taken back before `busy` goes out of scope, because the window lives on until cleanup()
        // and would be left with a dangling pointer.
        window->cleaner_page->worker_thread = nullptr;
    }
};

// The window and its widgets need a full QApplication, unlike tests that get by without a user
// interface.
QTEST_MAIN(TestHomeDashboard)
#include "test_home_dashboard.moc"
