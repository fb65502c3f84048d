#pragma once

#include "platform/clock.h"

#include <mutex>

namespace zaruza::platform::testing {

// Stands still until advanced; advance() moves all three clocks together.
class FakeClock : public Clock {
public:
    void advance(double seconds);
    void setMonotonic(double seconds);
    void setWallClock(double seconds);

    double monotonic() const override;
    double perfCounter() const override;
    double wallClock() const override;

private:
    mutable std::mutex m_mutex;
    double m_monotonic = 1000.0;
    double m_wall = 1'700'000'000.0;
};

}  // namespace zaruza::platform::testing
