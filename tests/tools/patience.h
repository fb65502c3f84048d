#pragma once

// How long a test waits for what it needs. A test never sleeps for a fixed time and never
// asserts how fast something went: it waits for its condition, up to a ceiling that only a
// hang reaches, however busy the machine and whichever build runs it. How quickly or
// smoothly something runs is measured in bench/.
//
//   TRY_VERIFY(!job.running());          // in place of QTRY_VERIFY and its 5 s
//   TRY_COMPARE(spy.count(), 2);
//   QVERIFY(wait_until([&] { return QFile::exists(ready); }));

#include <QTest>

namespace test_patience {

// A sanitizer build runs several times slower (CTest's time-outs are scaled alike).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int SLOWDOWN = 6;
#else
inline constexpr int SLOWDOWN = 1;
#endif

// The ceiling of a wait for something that takes well under a second on a quiet machine.
inline constexpr int HANG_MS = 20000 * SLOWDOWN;

}  // namespace test_patience

// Processes events until `done` holds, or the ceiling passes; true when it held.
template <typename Predicate>
bool wait_until(Predicate done, int ms = test_patience::HANG_MS)
{
    return QTest::qWaitFor(done, ms);
}

#define TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, test_patience::HANG_MS)
#define TRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, test_patience::HANG_MS)
#define TRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, test_patience::HANG_MS)
