// The shared wait helpers keep what they promise: a test that relies on them to say "what
// would have happened has happened" or "the window kept serving its events" is only as good
// as they are.

#include "patience.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <thread>

class TestPatience : public QObject {
    Q_OBJECT

private slots:
    // The waits scale with the build as CTest's time-outs do, whichever compiler built it:
    // CTest gives this test 120 s and 60 s for each of its rows, times the build's slowdown,
    // and the watchdog all of that but a tenth of the 120 s.
    void waitsScaleAsCTestDoes()
    {
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
            QSKIP("run outside CTest");
        // The rows as Qt Test lists them, the way the build counted them for CTest.
        QProcess listing;
        listing.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-datatags")});
        QVERIFY(listing.waitForFinished(test_patience::HANG_MS));
        QCOMPARE(listing.exitCode(), 0);
        const QList<QByteArray> lines = listing.readAllStandardOutput().split('\n');
        const int rows = int(std::count_if(lines.begin(), lines.end(),
                                           [](const QByteArray& line) { return line.startsWith("TestPatience "); }));
        QVERIFY(rows > 0);
        QCOMPARE(qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT"),
                 (120 * 900 + rows * 60 * 1000) * test_patience::SLOWDOWN);
    }

    // Whatever kind of timer the code under test uses (QTimer's default is coarse, which Qt
    // may fire up to 5 % late), one due within the span has fired once the helper returns.
    void timersDueWithinHaveFired_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<Qt::TimerType>("type");
        QTest::addColumn<int>("tries");
        QTest::newRow("coarse, 100 ms") << 100 << Qt::CoarseTimer << 20;
        QTest::newRow("coarse, 300 ms") << 300 << Qt::CoarseTimer << 8;
        QTest::newRow("coarse, 30 ms") << 30 << Qt::CoarseTimer << 20;
        QTest::newRow("precise, 100 ms") << 100 << Qt::PreciseTimer << 10;
        QTest::newRow("zero delay") << 0 << Qt::CoarseTimer << 10;
    }
    void timersDueWithinHaveFired()
    {
        QFETCH(int, interval);
        QFETCH(Qt::TimerType, type);
        QFETCH(int, tries);
        for (int i = 0; i < tries; ++i) {
            bool fired = false;
            QTimer timer;
            timer.setSingleShot(true);
            timer.setTimerType(type);
            QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
            timer.start(interval);
            QVERIFY(timers_due_within(interval));
            QVERIFY2(fired, qPrintable(QStringLiteral("try %1").arg(i)));
        }
    }

    // A wait whose condition never holds fails at its ceiling, once, so that a failing row
    // ends at its first failed wait. The ceiling is the margin itself: a wait that went on
    // for twice as long again, as Qt's own does, ends past the bound.
    void aFailedWaitEndsAtItsCeiling_data()
    {
        QTest::addColumn<bool>("compare");
        QTest::newRow("verify") << false;
        QTest::newRow("compare") << true;
    }
    void aFailedWaitEndsAtItsCeiling()
    {
        QFETCH(bool, compare);
        constexpr int ceiling = test_patience::MARGIN_MS;
        const int never = 0;
        QElapsedTimer clock;
        clock.start();
        QEXPECT_FAIL("", "the condition never holds", Continue);
        if (compare)
            TRY_COMPARE_WITHIN(never, 1, ceiling);
        else
            TRY_VERIFY_WITHIN(never == 1, ceiling);
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= ceiling, qPrintable(QStringLiteral("it gave up after %1 ms").arg(took)));
        QVERIFY2(took < ceiling + test_patience::MARGIN_MS, qPrintable(QStringLiteral("it waited %1 ms").arg(took)));
    }

    // The stall watch sees a blocked event loop for as long as it was blocked, and an idle one
    // as serving.
    void stallWatchSeesABlockedLoop()
    {
        EventLoopStallWatch watch;
        QVERIFY(wait_until([&watch] { return watch.served() >= 3; }));
        const auto blocked = std::chrono::milliseconds(300);
        std::this_thread::sleep_for(blocked);
        QVERIFY(watch.longest_ms() >= blocked.count());  // the stall still going on counts
        QVERIFY(timers_due_within(0));
        QVERIFY(watch.longest_ms() >= blocked.count());
    }
};

QTEST_GUILESS_MAIN(TestPatience)
#include "test_patience.moc"
