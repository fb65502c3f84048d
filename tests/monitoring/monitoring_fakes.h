/*
 * Stands in for the platform behind a monitor, so a test can set figures, failures and delays and
 * then see what was asked. Machine holds one fake of each kind and platform() hands them out as
 * shared pointers, so changes made later still reach the code under test. FakeStats and
 * FakeCommands guard their records with a mutex and ManualClock uses atomics, while
 * FakeEnvironment and FakeSecurity have plain fields, to be filled before other threads read them.
 */
#pragma once

// Small thread-safe fakes of the facilities the monitors use.

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "platform/security.h"
#include "platform/stats.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace monitoring_fakes {

using namespace zaruza::platform;

// Time moves only when a test stores a new value. The two atomics are separate, so advancing mono
// leaves the wall time where it was.
struct ManualClock : Clock {
    std::atomic<double> mono{1000.0};
    std::atomic<double> wall{1700000000.0};
    double monotonic() const override { return mono; }
    double perfCounter() const override { return mono; }
    double wallClock() const override { return wall; }
};

struct FakeStats : SystemStats {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<double> cpu = 12.5, ram = 13.5;  // none: the reading fails
    bool throwOnce = false;
    bool diskThrows = false;
    bool hold = false;  // a CPU query waits while this is set
    int cpuCalls = 0, diskCalls = 0, waiting = 0;
    // The figures agree: (1000 - 375) / 1000 is 62.5 %. Lookup is by exact key, so C: without the
    // backslash gives notFound.
    std::map<std::string, DiskUsage> disks{{"C:\\", DiskUsage{1000, 375, 62.5}}};
    std::vector<std::string> diskPaths;
    std::vector<std::thread::id> cpuThreads;

    Result<double> cpuLoadSincePrevious() override
    {
        std::unique_lock lock(mutex);
        ++cpuCalls;
        cpuThreads.push_back(std::this_thread::get_id());
        // Counted and announced before the wait, so a test can wait on changed until waiting is 1
        // and know a query is held here. The wait releases the mutex, which lets setHold and with
        // get in; with hold false it passes at once.
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return !hold; });
        --waiting;
        // Tested after the hold, so a failure set during the wait hits this same call. The flag is
        // cleared first, so one setting breaks one call.
        if (throwOnce) {
            throwOnce = false;
            throw std::runtime_error("reading broke");
        }
        if (!cpu)
            return Error::osError("no cpu");
        return *cpu;
    }
    Result<double> memoryLoad() override
    {
        std::lock_guard lock(mutex);
        if (!ram)
            return Error::osError("no memory");
        return *ram;
    }
    Result<DiskUsage> diskUsage(const std::string& path) override
    {
        std::lock_guard lock(mutex);
        ++diskCalls;
        diskPaths.push_back(path);
        if (diskThrows)
            throw std::runtime_error("disk query broke");
        const auto it = disks.find(path);
        if (it == disks.end())
            return Error::notFound("no such drive");
        return it->second;
    }
    void setHold(bool value)
    {
        std::lock_guard lock(mutex);
        hold = value;
        changed.notify_all();
    }
    // Runs f under the mutex for a consistent view of several fields. f must not call the locking
    // methods, as std::mutex is not recursive, and plain auto returns a copy, not a reference.
    template <class F>
    auto with(F&& f)
    {
        std::lock_guard lock(mutex);
        return f(*this);
    }
};

struct FakeEnvironment : Environment {
    std::map<std::string, std::string> vars;
    std::optional<std::string> home = std::string("C:\\Users\\me");
    std::optional<std::string> get(const std::string& name) const override
    {
        const auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional(it->second);
    }
    std::string currentDirectory() const override { return "C:\\work"; }
    std::optional<std::string> homeFolder() const override { return home; }
};

struct FakeCommands : CommandRunner {
    std::mutex mutex;
    std::function<Result<CommandRun>(const CommandSpec&)> handler;
    std::vector<CommandSpec> calls;
    Result<CommandRun> run(const CommandSpec& spec) override
    {
        std::function<Result<CommandRun>(const CommandSpec&)> h;
        {
            std::lock_guard lock(mutex);
            calls.push_back(spec);
            // Copied so that the handler runs outside the lock: it may block or call run again
            // without holding up other callers.
            h = handler;
        }
        if (!h)
            return Error::notFound("not on the search path");
        return h(spec);
    }
};

struct FakeSecurity : SecurityCenter {
    bool present = true;
    // provider -> (status, health written; none writes nothing)
    std::map<std::uint32_t, std::pair<std::uint32_t, std::optional<std::uint32_t>>> answers;
    bool available() override { return present; }
    std::uint32_t providerHealth(std::uint32_t provider, std::uint32_t& health) override
    {
        const auto it = answers.find(provider);
        if (it == answers.end())
            return kStatusNotImplemented;
        // With no health in the answer the caller's variable keeps its old value, as it does for
        // an unknown provider.
        if (it->second.second)
            health = *it->second.second;
        return it->second.first;
    }
};

struct Machine {
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeCommands> commands = std::make_shared<FakeCommands>();
    std::shared_ptr<FakeSecurity> security = std::make_shared<FakeSecurity>();

    std::shared_ptr<const Platform> platform() const
    {
        auto p = std::make_shared<Platform>();
        p->stats = stats;
        p->env = env;
        p->clock = clock;
        p->commands = commands;
        p->security = security;
        return p;
    }
};

}  // namespace monitoring_fakes
