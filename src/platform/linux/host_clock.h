/*
 * Implements Clock with three const readings and no state of its own.
 */
#pragma once

#include "platform/clock.h"

namespace zaruza::platform {

class HostClock : public Clock {
public:
    double monotonic() const override;
    double perfCounter() const override;
    double wallClock() const override;
};

}  // namespace zaruza::platform
