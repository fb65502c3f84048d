#pragma once

// The machine the monitor tests start from: the platform fakes, seeded with the figures
// their expectations are written against (12.5 % processor, 13.5 % memory, a system drive
// 62.5 % full). Only these seeds are kept here; the fakes themselves are the shared ones.

#include "platform/platform.h"
#include "platform/testing/fake_platform_builder.h"

namespace monitor_machine {

using namespace zaruza::platform;
using namespace zaruza::platform::testing;

struct Machine {
    FakePlatformBuilder fakes;

    Machine()
    {
        stats().setCpuLoad(12.5);
        stats().setMemoryLoad(13.5);
        stats().setDiskUsage("C:\\", DiskUsage{1000, 375, 62.5});
        env().setHomeFolder(std::string("C:\\Users\\me"));
    }

    FakeSystemStats& stats() { return fakes.stats(); }
    FakeEnvironment& env() { return fakes.env(); }
    FakeClock& clock() { return fakes.clock(); }
    FakeCommandRunner& commands() { return fakes.commands(); }
    FakeSecurityCenter& security() { return fakes.security(); }

    std::shared_ptr<const Platform> platform() const { return fakes.build(); }
};

}  // namespace monitor_machine
