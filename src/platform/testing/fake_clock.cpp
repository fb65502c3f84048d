/*
 * Keeps two readings behind one mutex: monotonic() and perfCounter() return the same one,
 * wallClock() the other. advance() adds to both, while each setter overwrites one and leaves the
 * other where it was.
 */
#include "platform/testing/fake_clock.h"

namespace zaruza::platform::testing {

void FakeClock::advance(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_monotonic += seconds;
    m_wall += seconds;
}

// Moves perfCounter() as well, and accepts a value lower than the current one.
void FakeClock::setMonotonic(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_monotonic = seconds;
}

void FakeClock::setWallClock(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_wall = seconds;
}

double FakeClock::monotonic() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

double FakeClock::perfCounter() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

double FakeClock::wallClock() const
{
    std::lock_guard lock(m_mutex);
    return m_wall;
}

}  // namespace zaruza::platform::testing
