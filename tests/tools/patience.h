#pragma once

// How long a test waits for what it needs. A test never sleeps for a fixed time and never
// asserts how fast something went: it waits for its condition, up to a ceiling that only a
// hang reaches, however busy the machine and whichever build runs it. How quickly or
// smoothly something runs is measured in bench/.
//
//   TRY_VERIFY(!job.running());          // in place of QTRY_VERIFY and its 5 s (and its
//                                        // extra waits when it fails)
//   TRY_COMPARE(spy.count(), 2);
//   QVERIFY(wait_until([&] { return QFile::exists(ready); }));

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>

#ifndef ZARUZA_TEST_SLOWDOWN
#error "ZARUZA_TEST_SLOWDOWN comes from the build (tests/CMakeLists.txt)"
#endif

namespace test_patience {

// How many times slower this build runs: more than 1 on a sanitizer build. The build says it,
// and CTest's time-outs scale by the same factor.
inline constexpr int SLOWDOWN = ZARUZA_TEST_SLOWDOWN;
#if defined(ZARUZA_SANITIZER_BUILD)
inline constexpr bool SANITIZER_BUILD = true;
#else
inline constexpr bool SANITIZER_BUILD = false;
#endif

// The ceiling of a wait for something that takes well under a second on a quiet machine.
inline constexpr int HANG_MS = 20000 * SLOWDOWN;
// The same, for the waits and deadlines of the code under test.
inline constexpr std::chrono::milliseconds HANG{HANG_MS};

// What a time-out, a cancel or a poll may take beyond the code's own time (its time-out, its
// poll step) before the test calls it wrong. Bounds built on it tell a late end from a slow
// machine only while they stay below every other time the code could fall back on.
inline constexpr int MARGIN_MS = 2000 * SLOWDOWN;
inline constexpr std::chrono::milliseconds MARGIN{MARGIN_MS};

// The longest a window may go without serving its events before a user sees it frozen.
inline constexpr int FREEZE_MS = 1000 * SLOWDOWN;

}  // namespace test_patience

// Processes events until `done` holds, or the ceiling passes; true when it held.
template <typename Predicate>
bool wait_until(Predicate done, int ms = test_patience::HANG_MS)
{
    return QTest::qWaitFor(done, ms);
}

// Runs the event loop until every timer of this thread that falls due within `ms` from now has
// fired: what such a timer would have done is visible afterwards, however slow the machine.
// Holds for precise timers and for coarse ones (QTimer's default), which Qt may fire up to 5 %
// of their interval late, or, from 20 s on, up to a second late; a very coarse timer
// (whole seconds) is outside it. With 0, whatever is queued now (posted events, zero-delay
// single shots) has run.
inline bool timers_due_within(int ms)
{
    // Qt fires due timers in the order they fall due, and a precise timer never early: this
    // one falls due after the latest moment any such timer may be fired.
    const int slack = ms >= 20000 ? 1000 : (ms + 19) / 20;
    bool fired = false;
    QObject context;
    QTimer::singleShot(ms == 0 ? 0 : ms + slack + 1, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    return wait_until([&fired] { return fired; });
}

// Watches the calling thread's event loop from its construction: the longest time it went
// without serving a timer. A window that must stay usable while work is held keeps it below
// test_patience::FREEZE_MS.
class EventLoopStallWatch {
public:
    EventLoopStallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(STEP_MS);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { note(); });
        m_clock.start();
        m_timer.start();
    }
    // The longest stall so far, the one still going on included.
    qint64 longest_ms() const { return std::max(m_longest, m_clock.elapsed() - m_last); }
    int served() const { return m_served; }

private:
    static constexpr int STEP_MS = 10;
    void note()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_served;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_served = 0;
};

// Serves the events posted so far and the window-system events they queue, without waiting:
// a deferred step (an update request, a trim on the next turn) has run afterwards.
inline void serve_queued_events()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Wait for the condition up to `ms` of real time, then check it. A wait that fails fails at
// once: Qt's own QTRY_* waits twice as long again to tell whether a longer time-out would have
// done, which makes a failing row take three ceilings instead of one, and counts its time in
// steps rather than on a clock, so a busy machine stretches it further. A wait also ends as
// soon as something else has failed the test.
#define TRY_WAIT_FOR_(condition, ms)                                                                                   \
    (void)wait_until([&]() -> bool { return (condition) || QTest::currentTestFailed(); }, ms)
#define TRY_VERIFY_WITHIN(expr, ms)                                                                                    \
    do {                                                                                                               \
        TRY_WAIT_FOR_(expr, ms);                                                                                       \
        QVERIFY(expr);                                                                                                 \
    } while (false)
#define TRY_VERIFY2_WITHIN(expr, message, ms)                                                                          \
    do {                                                                                                               \
        TRY_WAIT_FOR_(expr, ms);                                                                                       \
        QVERIFY2(expr, message);                                                                                       \
    } while (false)
#define TRY_COMPARE_WITHIN(actual, expected, ms)                                                                       \
    do {                                                                                                               \
        TRY_WAIT_FOR_((actual) == (expected), ms);                                                                     \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

#define TRY_VERIFY(expr) TRY_VERIFY_WITHIN(expr, test_patience::HANG_MS)
#define TRY_VERIFY2(expr, message) TRY_VERIFY2_WITHIN(expr, message, test_patience::HANG_MS)
#define TRY_COMPARE(actual, expected) TRY_COMPARE_WITHIN(actual, expected, test_patience::HANG_MS)
