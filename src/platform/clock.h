#pragma once

namespace zaruza::platform {

// All values in seconds.
class Clock {
public:
    virtual ~Clock();
    virtual double monotonic() const = 0;
    virtual double perfCounter() const = 0;  // monotonic, high resolution
    virtual double wallClock() const = 0;  // since the Unix epoch
};

}  // namespace zaruza::platform
