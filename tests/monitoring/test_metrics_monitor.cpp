/*
 * Runs the metrics monitor and its sampler against a fake machine whose load readings, disk, clock
 * and failures the tests control. The monitor takes each round on a thread of its own and hands
 * the sample to a callback through the event loop, so tests ask with update_fast() and then wait
 * for `received` to grow. To act in the middle of a round, a test holds the CPU query and waits
 * until a query is stuck there. The fake and the list are renewed before each test, so counts of
 * queries and samples start afresh.
 */
#include "monitoring/metrics_sampler.h"
#include "monitoring/system_overview_monitor.h"

#include "../tools/patience.h"
#include "monitor_machine.h"
#include "platform/testing/thread_names.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QFile>

#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace zaruza;
using namespace monitor_machine;
using zaruza::platform::testing::threadsNamed;

namespace {

// Whether this process's main thread is asleep (blocked in a wait), as /proc tells.
bool main_thread_blocked()
{
    // On Linux the main thread's id equals the process id, so this reads the main thread's entry
    // whichever thread calls it.
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(::getpid()));
    // A failed open counts as not blocked, so a caller that polls simply tries again.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The thread name stands in parentheses and may itself hold spaces or ')', so the state letter
    // is found from the last one: in "7 (a) b) S 1" it is the S two places further on.
    const qsizetype close = text.lastIndexOf(')');
    // S is an interruptible and D an uninterruptible sleep. The size check keeps a cut-off line
    // from being read past its end, and a missing ')' gives -1, which fails the first test.
    return close > 0 && close + 2 < text.size() && (text[close + 2] == 'S' || text[close + 2] == 'D');
}

}  // namespace

class TestMetricsMonitor : public QObject {
    Q_OBJECT

    Machine machine;
    // Declared after the machine it is built from, so it is destroyed before it.
    std::unique_ptr<ScopedPlatform> scope;
    QList<MetricsSample> received;

    // Construction alone brings one sample, even with the timer stopped. Tests wait for that one
    // before changing the fake; otherwise the first round could pick up values meant for the
    // second.
    std::unique_ptr<SystemOverviewMonitor> make_monitor()
    {
        auto monitor = std::make_unique<SystemOverviewMonitor>([this](const MetricsSample& s) { received << s; });
        monitor->fast_timer->stop();  // the test asks for samples itself
        return monitor;
    }

private slots:
    void init()
    {
        machine = Machine{};
        scope = std::make_unique<ScopedPlatform>(machine.platform());
        received.clear();
    }
    void cleanup() { scope.reset(); }

    void percentages_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<int>("shown");
        // Both ties are needed: rounding halves upward would also give 14 for 13.5, but 13 for
        // 12.5.
        QTest::newRow("half to even down") << 12.5 << 12;
        QTest::newRow("half to even up") << 13.5 << 14;
        QTest::newRow("above 100") << 100.4 << 100;
        QTest::newRow("negative") << -3.0 << 0;
        // 100.4 reaches 100 by rounding alone; this row needs the upper limit itself.
        QTest::newRow("GPU over 100") << 130.0 << 100;
        // NaN fails every ordered comparison, so limiting to 0..100 by comparisons alone could let
        // it through to the integer conversion.
        QTest::newRow("not a number") << qQNaN() << 0;
    }
    void percentages()
    {
        QFETCH(double, reading);
        QFETCH(int, shown);
        QCOMPARE(to_gauge_percent(reading), shown);
    }

    void first_sample_comes_at_once_with_storage()
    {
        auto monitor = make_monitor();
        // The fake's storage use is 62.5 %, one more tie that goes to the even number, 62.
        TRY_COMPARE(received.size(), 1);
        // 12.5 and 13.5 from the fake, 625 of 1000 bytes used; no GPU reading on this machine.
        QCOMPARE(received[0], (MetricsSample{12, 14, std::nullopt, 62}));
        QCOMPARE(machine.stats().diskQueries(), std::vector<std::string>{"C:\\"});
        QVERIFY(!monitor->is_pending());
    }

    void one_sample_in_flight()
    {
        auto monitor = make_monitor();
        TRY_COMPARE(received.size(), 1);
        machine.stats().holdCpuQueries(true);
        monitor->update_fast();
        // The round must be inside the query before the next requests, or they would not fall
        // within a running sample.
        TRY_COMPARE(machine.stats().cpuQueriesWaiting(), 1);
        monitor->update_fast();  // ticks inside a slow sample are dropped
        monitor->update_fast();
        machine.stats().holdCpuQueries(false);
        TRY_COMPARE(received.size(), 2);
        // The dropped ticks left no round behind: the next request makes the next round, and
        // while it is held nothing else has been sampled or handed over.
        machine.stats().holdCpuQueries(true);
        monitor->update_fast();
        TRY_COMPARE(machine.stats().cpuQueriesWaiting(), 1);
        QCOMPARE(machine.stats().cpuQueries(), 4);  // priming, two samples and this one
        // Delivers anything already queued, so the count below cannot stay at 2 merely because the
        // event loop has not run.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(received.size(), 2);
        machine.stats().holdCpuQueries(false);
        TRY_COMPARE(received.size(), 3);
    }

    void storage_read_every_120_seconds()
    {
        auto monitor = make_monitor();
        TRY_COMPARE(received.size(), 1);
        machine.stats().setDiskUsage("C:\\", DiskUsage{1000, 900, 10.0});
        // The first reading counts from 1000 on the fake clock: at 1119.9 it is 119.9 s old and is
        // reused, at 1120.0 it is 120 s old and is read again, so the limit itself already counts
        // as due.
        machine.clock().setMonotonic(1119.9);
        monitor->update_fast();
        TRY_COMPARE(received.size(), 2);
        QCOMPARE(received[1].storage, std::optional<int>(62));  // the last reading repeated
        machine.clock().setMonotonic(1120.0);
        monitor->update_fast();
        TRY_COMPARE(received.size(), 3);
        QCOMPARE(received[2].storage, std::optional<int>(10));
        QCOMPARE(int(machine.stats().diskQueries().size()), 2);
    }

    void storage_failures_read_zero_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no home folder") << "home";
        QTest::newRow("volume without size") << "size";
        QTest::newRow("query fails") << "query";
    }
    void storage_failures_read_zero()
    {
        QFETCH(QString, failure);
        if (failure == "home")
            machine.env().setHomeFolder(std::nullopt);
        if (failure == "size")
            machine.stats().setDiskUsage("C:\\", DiskUsage{0, 0, 0.0});
        if (failure == "query")
            machine.stats().setDiskUsage("C:\\", Error::notFound("no such drive"));
        // The sampler is used directly, without monitor or thread. Being new, it has no earlier
        // storage reading to repeat, so the failure shows in its first round.
        MetricsSampler sampler(machine.platform());
        // A storage failure reads as 0, unlike a failed CPU or memory reading, which leaves its
        // field without a value.
        QCOMPARE(sampler.take_round().storage, std::optional<int>(0));
    }

    void failed_readings_give_no_value()
    {
        auto monitor = make_monitor();
        TRY_COMPARE(received.size(), 1);
        machine.stats().setCpuLoad(Error::osError("no cpu"));
        monitor->update_fast();
        TRY_COMPARE(received.size(), 2);
        QCOMPARE(received[1], (MetricsSample{std::nullopt, 14, std::nullopt, 62}));

        // With the CPU readable again its field returns at once, so a failure blanks its own field
        // for that round and is not remembered.
        machine.stats().setCpuLoad(50.0);
        machine.stats().setMemoryLoad(Error::osError("no memory"));
        monitor->update_fast();
        TRY_COMPARE(received.size(), 3);
        QCOMPARE(received[2], (MetricsSample{50, std::nullopt, std::nullopt, 62}));
    }

    // A consumer that throws does not hold the next request back.
    void a_failing_callback_does_not_stop_the_samples()
    {
        // Cleared by the first call, so one sample throws and the next does not. It is declared
        // before the monitor because the callback refers to it.
        bool fail = true;
        auto monitor = std::make_unique<SystemOverviewMonitor>([&](const MetricsSample& s) {
            received << s;
            if (std::exchange(fail, false))
                throw std::runtime_error("gauge broke");
        });
        monitor->fast_timer->stop();
        TRY_COMPARE(received.size(), 1);
        monitor->update_fast();
        TRY_COMPARE(received.size(), 2);
    }

    void a_broken_round_does_not_end_sampling()
    {
        auto monitor = make_monitor();
        TRY_COMPARE(received.size(), 1);
        // An exception, unlike a returned Error, costs the whole round: a sample still arrives,
        // but memory and storage are empty in it too.
        machine.stats().throwOnNextCpuQuery();
        monitor->update_fast();
        TRY_COMPARE(received.size(), 2);
        QVERIFY(received[1].empty());
        monitor->update_fast();
        TRY_COMPARE(received.size(), 3);
        QCOMPARE(received[2].cpu, std::optional<int>(12));
    }

    void nothing_after_stop()
    {
        auto monitor = make_monitor();
        TRY_COMPARE(received.size(), 1);
        // A sample being taken when the stop comes is dropped.
        machine.stats().holdCpuQueries(true);
        monitor->update_fast();
        TRY_COMPARE(machine.stats().cpuQueriesWaiting(), 1);
        monitor->stop();
        // A second stop must be accepted as well.
        monitor->stop();
        machine.stats().holdCpuQueries(false);
        monitor->update_fast();
        // The stopped sampler's thread ends by itself; whatever it handed over is queued by then.
        TRY_COMPARE(threadsNamed("ZARUZA-Metrics"), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(received.size(), 1);
        QVERIFY(monitor->is_stopped());
        QVERIFY(!monitor->fast_timer->isActive());
        monitor.reset();  // joins the thread
        // The three are the priming query, the first sample and the held one that was dropped.
        // Counting after the join means no thread can still add to it.
        QCOMPARE(machine.stats().cpuQueries(), 3);  // no round after the stop
    }

    void timer_drives_the_samples()
    {
        // Started before the monitor exists, so the time covers construction, the first sample and
        // one full interval.
        QElapsedTimer clock;
        clock.start();
        auto monitor = std::make_unique<SystemOverviewMonitor>([this](const MetricsSample& s) { received << s; });
        QCOMPARE(monitor->fast_timer->interval(), 1000);
        QVERIFY(monitor->fast_timer->isActive());
        TRY_COMPARE(received.size(), 2);
        // The second sample follows the timer's first tick, which a coarse timer may give up
        // to 5 % late.
        QVERIFY2(clock.elapsed() < 1050 + test_patience::MARGIN_MS,
                 qPrintable(QStringLiteral("the second sample came after %1 ms").arg(clock.elapsed())));
    }

    void destroyed_while_sampling()
    {
        auto monitor = make_monitor();
        TRY_COMPARE(received.size(), 1);
        machine.stats().holdCpuQueries(true);
        monitor->update_fast();
        TRY_COMPARE(machine.stats().cpuQueriesWaiting(), 1);
        // Let go once the destructor waits for the sample under way.
        std::thread release([&stats = machine.stats()] {
            while (!main_thread_blocked())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stats.holdCpuQueries(false);
        });
        // The main thread blocks in here, so the query has to be released from another thread, and
        // not before the wait begins, or the round might end ahead of the destructor.
        monitor.reset();  // waits for the sample under way, then ends
        release.join();
        QCoreApplication::sendPostedEvents();
        // The round did finish during destruction, yet its sample must not reach the callback.
        QCOMPARE(received.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMetricsMonitor)
#include "test_metrics_monitor.moc"
