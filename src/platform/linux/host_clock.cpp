/*
 * Gives the current time of a chrono clock as seconds in a double: the steady clock for intervals,
 * the system clock for wall time.
 */
#include "platform/linux/host_clock.h"

#include <chrono>

namespace zaruza::platform {

namespace {
template <class C>
double secondsOf()
{
    return std::chrono::duration<double>(C::now().time_since_epoch()).count();
}
}  // namespace

double HostClock::monotonic() const { return secondsOf<std::chrono::steady_clock>(); }
double HostClock::perfCounter() const { return secondsOf<std::chrono::steady_clock>(); }
double HostClock::wallClock() const { return secondsOf<std::chrono::system_clock>(); }

}  // namespace zaruza::platform
