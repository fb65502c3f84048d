#pragma once

// Fills a Platform with fakes for tests:
//   FakePlatformBuilder b;
//   b.commands().on({"netsh", "interface", "tcp", "show", "global"}, FakeCommandRunner::output("..."));
//   ScopedPlatform scope(b.build());
// Slots whose fakes live elsewhere (registry, windows, shell, launcher, GPU, security) are
// filled by the builder when those fakes are linked in; a test may also set them on the
// Platform it gets from buildMutable().

#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_command_runner.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_file_system.h"
#include "platform/testing/fake_processes.h"
#include "platform/testing/fake_stats.h"

namespace zaruza::platform::testing {

class FakePlatformBuilder {
public:
    FakePlatformBuilder();

    FakeProcessTable& processes() { return *m_processes; }
    FakeSystemStats& stats() { return *m_stats; }
    FakeCommandRunner& commands() { return *m_commands; }
    FakeFileSystem& files() { return *m_files; }
    FakeEnvironment& env() { return *m_env; }
    FakeClock& clock() { return *m_clock; }

    std::shared_ptr<FakeProcessTable> processesPtr() const { return m_processes; }
    std::shared_ptr<FakeCommandRunner> commandsPtr() const { return m_commands; }
    std::shared_ptr<FakeFileSystem> filesPtr() const { return m_files; }

    // A fresh Platform sharing this builder's fakes.
    std::shared_ptr<Platform> buildMutable() const;
    std::shared_ptr<const Platform> build() const { return buildMutable(); }

private:
    std::shared_ptr<FakeProcessTable> m_processes = std::make_shared<FakeProcessTable>();
    std::shared_ptr<FakeSystemStats> m_stats = std::make_shared<FakeSystemStats>();
    std::shared_ptr<FakeCommandRunner> m_commands = std::make_shared<FakeCommandRunner>();
    std::shared_ptr<FakeFileSystem> m_files = std::make_shared<FakeFileSystem>();
    std::shared_ptr<FakeEnvironment> m_env = std::make_shared<FakeEnvironment>();
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
};

}  // namespace zaruza::platform::testing
