#pragma once

// How long a test waits for what it needs. A test never sleeps for a fixed time and never
// asserts how fast something went: it waits for its condition, up to a ceiling that only a
// hang reaches, however busy the machine and whichever build runs it. How quickly or
// smoothly something runs is measured in bench/.
//
//   TRY_VERIFY(!job.running());          // in place of QTRY_VERIFY and its 5 s
//   TRY_COMPARE(spy.count(), 2);
//   QVERIFY(wait_until([&] { return QFile::exists(ready); }));

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace test_patience {

// A sanitizer build runs several times slower (CTest's time-outs are scaled alike).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int SLOWDOWN = 6;
#else
inline constexpr int SLOWDOWN = 1;
#endif

// The ceiling of a wait for something that takes well under a second on a quiet machine.
inline constexpr int HANG_MS = 20000 * SLOWDOWN;
// The same, for the waits and deadlines of the code under test.
inline constexpr std::chrono::milliseconds HANG{HANG_MS};

}  // namespace test_patience

// Processes events until `done` holds, or the ceiling passes; true when it held.
template <typename Predicate>
bool wait_until(Predicate done, int ms = test_patience::HANG_MS)
{
    return QTest::qWaitFor(done, ms);
}

// Runs the event loop until a timer started now for `ms` has fired. Qt fires timers in the
// order they fall due, so every timer due before it has fired too: what such a timer would
// have done is visible afterwards, however slow the machine. With 0, whatever is queued now
// (posted events, zero-delay single shots) has run.
inline bool timers_due_within(int ms)
{
    bool fired = false;
    QObject context;
    QTimer::singleShot(ms, &context, [&fired] { fired = true; });
    return wait_until([&fired] { return fired; });
}

// Serves the events posted so far and the window-system events they queue, without waiting:
// a deferred step (an update request, a trim on the next turn) has run afterwards.
inline void serve_queued_events()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

#define TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, test_patience::HANG_MS)
#define TRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, test_patience::HANG_MS)
#define TRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, test_patience::HANG_MS)
