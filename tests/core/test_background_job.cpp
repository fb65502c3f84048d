// The background-job helper: delivery on the GUI thread, the receiver's lifetime, errors,
// stop requests and joining on destruction.
#include "../tools/patience.h"

#include "core/background_job.h"
#include "platform/testing/thread_names.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using namespace zaruza;
using namespace std::chrono_literals;

using zaruza::platform::testing::threadsNamed;

class TestBackgroundJob : public QObject {
    Q_OBJECT

    // A result and a thrown error are held back alike.
    static void delivery_rows()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("result") << false;
        QTest::newRow("error") << true;
    }

private slots:
    void resultArrivesOnGuiThreadOnce()
    {
        QObject receiver;
        BackgroundJob job(&receiver, "ZARUZA-TestJob-LongName");
        QThread* delivered_on = nullptr;
        QByteArray worker_name;
        int calls = 0;
        QVERIFY(job.run(
            [&](JobControl&) {
                char name[32] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                worker_name = name;
                return 42;
            },
            [&](int value) {
                QCOMPARE(value, 42);
                delivered_on = QThread::currentThread();
                ++calls;
            }));
        TRY_COMPARE(calls, 1);
        QCOMPARE(delivered_on, QCoreApplication::instance()->thread());
        QCOMPARE(worker_name, QByteArray("ZARUZA-TestJob-"));  // cut to Linux's 15 bytes
        TRY_VERIFY(!job.is_running());
        // A second run once the first has returned.
        QVERIFY(job.run([](JobControl&) { return 7; }, [&](int) { ++calls; }));
        TRY_COMPARE(calls, 2);
    }

    void oneRunAtATime()
    {
        QObject receiver;
        BackgroundJob job(&receiver, "ZARUZA-Test");
        std::atomic<bool> release{false};
        QVERIFY(job.start([&](JobControl& control) {
            while (!release && !control.stop_requested())
                std::this_thread::sleep_for(1ms);
        }));
        QVERIFY(job.is_running());
        QVERIFY(!job.start([](JobControl&) {}));
        release = true;
        job.join();
        QVERIFY(!job.is_running());
    }

    void nothingReachesADestroyedReceiver_data() { delivery_rows(); }
    void nothingReachesADestroyedReceiver()
    {
        QFETCH(bool, throws);
        int calls = 0;
        auto* receiver = new QObject;
        BackgroundJob job(receiver, "ZARUZA-Test");
        QVERIFY(job.run([throws](JobControl&) { return throws ? throw std::runtime_error("late") : 1; },
                        [&](int) { ++calls; }, [&](const QString&) { ++calls; }));
        job.join();  // the delivery is queued now
        delete receiver;  // ...and its receiver gone before the event loop runs it
        QCoreApplication::sendPostedEvents();
        QCOMPARE(calls, 0);
    }

    void nothingAfterAStopRequest_data() { delivery_rows(); }
    void nothingAfterAStopRequest()
    {
        QFETCH(bool, throws);
        QObject receiver;
        int calls = 0;
        BackgroundJob job(&receiver, "ZARUZA-Test");
        QVERIFY(job.run([throws](JobControl&) { return throws ? throw std::runtime_error("late") : 1; },
                        [&](int) { ++calls; }, [&](const QString&) { ++calls; }));
        job.join();  // the delivery is queued now
        job.request_stop();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(calls, 0);
    }

    // The next run has a stop flag of its own: the stopped run's result, still queued, stays
    // silent however soon the next one starts.
    void aStopOutlastsTheNextStart()
    {
        QObject receiver;
        BackgroundJob job(&receiver, "ZARUZA-Test");
        QList<int> seen;
        QVERIFY(job.run([](JobControl&) { return 1; }, [&](int value) { seen << value; }));
        job.join();  // the first result is queued now
        job.request_stop();
        QVERIFY(job.run([](JobControl&) { return 2; }, [&](int value) { seen << value; }));
        TRY_VERIFY(!seen.isEmpty());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(seen, QList<int>{2});
    }

    // A consumer that throws costs its own delivery only: the event loop and later ones go on.
    void aThrowingConsumerCostsOnlyItsDelivery()
    {
        QObject receiver;
        BackgroundJob job(&receiver, "ZARUZA-Test");
        int calls = 0;
        QVERIFY(job.run([](JobControl&) { return 1; },
                        [&](int) {
                            ++calls;
                            throw std::runtime_error("consumer broke");
                        }));
        TRY_COMPARE(calls, 1);
        TRY_VERIFY(!job.is_running());
        QVERIFY(job.run([](JobControl&) { return 2; }, [&](int) { ++calls; }));
        TRY_COMPARE(calls, 2);
    }

    void thrownErrorIsDelivered_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::newRow("std::exception") << true;
        QTest::newRow("anything else") << false;
    }

    void thrownErrorIsDelivered()
    {
        QFETCH(bool, standard);
        QObject receiver;
        BackgroundJob job(&receiver, "ZARUZA-Test");
        QString error;
        int results = 0;
        QVERIFY(job.run(
            [standard](JobControl&) -> int {
                if (standard)
                    throw std::runtime_error("disk on fire");
                throw 5;
            },
            [&](int) { ++results; }, [&](const QString& message) { error = message; }));
        TRY_VERIFY(!error.isEmpty());
        QCOMPARE(error, standard ? QString("disk on fire") : QString("unknown error"));
        QCOMPARE(results, 0);
    }

    void wakeDrivesALoopingJob()
    {
        QObject receiver;
        BackgroundJob job(&receiver, "ZARUZA-Test");
        QList<int> seen;
        QVERIFY(job.start([&seen](JobControl& control) {
            int round = 0;
            while (control.wait_for_wake()) {
                const int value = ++round;
                control.deliver([&seen, value] { seen.append(value); });
            }
        }));
        for (int i = 1; i <= 3; ++i) {
            job.wake();
            TRY_COMPARE(seen.size(), i);
        }
        QCOMPARE(seen, QList<int>({1, 2, 3}));
        job.request_stop();  // ends the wait
        job.join();
        QVERIFY(!job.is_running());
    }

    // A wake that comes before the job waits is kept for its wait.
    void aWakeBeforeTheWaitIsKept()
    {
        QObject receiver;
        BackgroundJob job(&receiver, "ZARUZA-Test");
        std::promise<void> woken;
        std::atomic<bool> saw_wake{false};
        QVERIFY(job.start([&saw_wake, after = woken.get_future().share()](JobControl& control) {
            after.wait();
            saw_wake = control.wait_for_wake();
        }));
        job.wake();
        woken.set_value();
        TRY_VERIFY(!job.is_running());
        QVERIFY(saw_wake);
    }

    void destructionStopsAndJoinsARunningJob()
    {
        std::atomic<bool> saw_stop{false};
        {
            QObject receiver;
            BackgroundJob job(&receiver, "ZARUZA-Joined");
            QVERIFY(job.start([&](JobControl& control) {
                while (!control.stop_requested())
                    std::this_thread::sleep_for(1ms);
                saw_stop = true;
            }));
            TRY_COMPARE(threadsNamed("ZARUZA-Joined"), 1);
        }
        QVERIFY(saw_stop);  // joined: the job ran to its end before the destructor returned
        // A joined thread has returned, but Linux may list it a moment longer while it ends.
        TRY_COMPARE(threadsNamed("ZARUZA-Joined"), 0);
    }

    void ownedQThreadStopsItsWorker_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("stop request returns") << false;
        // The thread still ends, and nothing escapes the destructor.
        QTest::newRow("stop request throws") << true;
    }

    void ownedQThreadStopsItsWorker()
    {
        QFETCH(bool, throws);
        std::atomic<bool> stop_asked{false};
        {
            OwnedQThread thread("ZARUZA-QtWorker", [&] {
                stop_asked = true;
                if (throws)
                    throw std::runtime_error("the worker is gone");
            });
            thread->start();
            TRY_COMPARE(threadsNamed("ZARUZA-QtWorker"), 1);
        }
        QVERIFY(stop_asked);
        // QThread detaches its system thread: it may linger a moment after wait() returns.
        TRY_COMPARE(threadsNamed("ZARUZA-QtWorker"), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "test_background_job.moc"
