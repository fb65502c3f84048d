#pragma once

// How many threads of a process carry a name, read from /proc (Linux shows the first 15
// bytes of a thread's name). Tests use it to see that a background job started, ended or
// never outlived its owner. A thread that has been joined can still be listed for a moment
// while the kernel ends it, so a count that is to fall is waited for, never read once.

#include <string>

namespace zaruza::platform::testing {

// pid 0 is this process.
int threadsNamed(const std::string& name, long pid = 0);

}  // namespace zaruza::platform::testing
