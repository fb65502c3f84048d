/*
 * Creates its fakes together with the builder and gives access to them by reference or shared
 * pointer. buildMutable() puts the same shared pointers into a new Platform, so a fake can be
 * scripted before or after building, and a change reaches every Platform from this builder that
 * still holds it. Calls recorded by a fake likewise add up across those Platforms.
 */
#pragma once

// Fills a Platform with fakes for tests:
//   FakePlatformBuilder b;
//   b.commands().on({"netsh", "interface", "tcp", "show", "global"}, FakeCommandRunner::output("..."));
//   ScopedPlatform scope(b.build());
// Every slot holds a fake; a test may still replace one on the Platform it gets from
// buildMutable().

#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_command_runner.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_file_system.h"
#include "platform/testing/fake_gpu.h"
#include "platform/testing/fake_launcher.h"
#include "platform/testing/fake_processes.h"
#include "platform/testing/fake_registry.h"
#include "platform/testing/fake_security.h"
#include "platform/testing/fake_shell.h"
#include "platform/testing/fake_stats.h"
#include "platform/testing/fake_windows.h"

namespace zaruza::platform::testing {

// Copying a builder copies the shared pointers, not the fakes; a test that needs separate state
// needs a newly constructed builder.
class FakePlatformBuilder {
public:
    FakePlatformBuilder();

    // The reference stays valid while the builder, a Platform or another shared pointer still
    // holds the fake.
    FakeProcessTable& processes() { return *m_processes; }
    FakeSystemStats& stats() { return *m_stats; }
    FakeCommandRunner& commands() { return *m_commands; }
    FakeFileSystem& files() { return *m_files; }
    FakeEnvironment& env() { return *m_env; }
    FakeClock& clock() { return *m_clock; }
    FakeRegistry& registry() { return *m_registry; }
    FakeWindowSystem& windows() { return *m_windows; }
    FakeShell& shell() { return *m_shell; }
    FakeLauncher& launcher() { return *m_launcher; }
    FakePerfCounters& perf() { return *m_perf; }
    FakeGpuLibrary& gpuLibrary() { return *m_gpuLibrary; }
    FakeSecurityCenter& security() { return *m_security; }

    // For code that must share ownership of the fake and may outlive the builder.
    std::shared_ptr<FakeProcessTable> processesPtr() const { return m_processes; }
    std::shared_ptr<FakeCommandRunner> commandsPtr() const { return m_commands; }
    std::shared_ptr<FakeFileSystem> filesPtr() const { return m_files; }

    // A fresh Platform sharing this builder's fakes.
    std::shared_ptr<Platform> buildMutable() const;
    // The const covers the Platform's slots; the fakes behind them can still be scripted through
    // the builder.
    std::shared_ptr<const Platform> build() const { return buildMutable(); }

private:
    // The members are filled at construction, so the accessors can dereference them at once,
    // before any build.
    std::shared_ptr<FakeProcessTable> m_processes = std::make_shared<FakeProcessTable>();
    std::shared_ptr<FakeSystemStats> m_stats = std::make_shared<FakeSystemStats>();
    std::shared_ptr<FakeCommandRunner> m_commands = std::make_shared<FakeCommandRunner>();
    std::shared_ptr<FakeFileSystem> m_files = std::make_shared<FakeFileSystem>();
    std::shared_ptr<FakeEnvironment> m_env = std::make_shared<FakeEnvironment>();
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeRegistry> m_registry = std::make_shared<FakeRegistry>();
    std::shared_ptr<FakeWindowSystem> m_windows = std::make_shared<FakeWindowSystem>();
    std::shared_ptr<FakeShell> m_shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeLauncher> m_launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakePerfCounters> m_perf = std::make_shared<FakePerfCounters>();
    std::shared_ptr<FakeGpuLibrary> m_gpuLibrary = std::make_shared<FakeGpuLibrary>();
    std::shared_ptr<FakeSecurityCenter> m_security = std::make_shared<FakeSecurityCenter>();
};

}  // namespace zaruza::platform::testing
