/*
 * Copies the builder's shared pointers into a new Platform, so separate calls give separate
 * Platform objects whose slots point at the same fakes.
 */
#include "platform/testing/fake_platform_builder.h"

namespace zaruza::platform::testing {

FakePlatformBuilder::FakePlatformBuilder() = default;

std::shared_ptr<Platform> FakePlatformBuilder::buildMutable() const
{
    // Replacing a slot on one result leaves the others unchanged.
    auto p = std::make_shared<Platform>();
    p->processes = m_processes;
    p->stats = m_stats;
    p->commands = m_commands;
    p->files = m_files;
    p->env = m_env;
    p->clock = m_clock;
    p->registry = m_registry;
    p->windows = m_windows;
    p->shell = m_shell;
    p->launcher = m_launcher;
    p->perf = m_perf;
    p->gpuLibrary = m_gpuLibrary;
    p->security = m_security;
    return p;
}

}  // namespace zaruza::platform::testing
