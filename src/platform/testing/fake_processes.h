#pragma once

// A scriptable process table for tests: processes with absent fields, processes that deny
// access, vanish on open, ignore the end request or survive the kill. Every control call is
// recorded. Safe to use from several threads.

#include "platform/processes.h"

#include <functional>
#include <mutex>

namespace zaruza::platform::testing {

struct FakeProcess {
    ProcessInfo info;  // fields left absent are absent in every snapshot
    bool denyAccess = false;  // open() refused
    bool vanishOnOpen = false;  // ends just before open() reaches it
    bool ignoresTerminate = false;  // terminate() accepted, the process keeps running
    bool survivesKill = false;  // kill() accepted, the process keeps running
    bool denyPriority = false;  // reading and setting the priority refused
    bool trimRefused = false;  // emptyWorkingSet() fails
    bool outsideMachine = false;  // of another machine: listed and read, never ended or changed
    std::uint32_t priorityClass = priority::Normal;
};

class FakeProcessTable : public ProcessTable {
public:
    FakeProcessTable();

    // Adds or replaces the process with this pid. A replaced process is a new process: handles
    // opened on the old one report it vanished.
    void add(FakeProcess process);
    void add(ProcessInfo info);
    // The process ends (as if it exited by itself).
    void end(Pid pid);
    // Changes a live process in place.
    void update(Pid pid, const std::function<void(FakeProcess&)>& change);
    // The pid passes to `next` (a new process, as add() makes one) just before the next
    // open() of it, as a pid reused between a listing and the act on it.
    void replaceOnNextOpen(FakeProcess next);
    std::optional<FakeProcess> find(Pid pid) const;  // live processes only
    bool isAlive(Pid pid) const;

    void failNextSnapshot(Error error);
    void setOwnPid(Pid pid);
    void setOwnExePath(std::string path);
    void setLogicalCpuCount(unsigned count);

    // "open 7", "terminate 7", "kill 7", "wait 7 2500", "priority 7", "setPriority 7 32768",
    // "trim 7", in call order.
    std::vector<std::string> calls() const;
    void clearCalls();

    Result<std::vector<ProcessInfo>> snapshot(unsigned fields) const override;
    Result<std::string> exePath(Pid pid) const override;
    Result<Pid> parentPid(Pid pid) const override;
    Pid ownPid() const override;
    std::string ownExePath() const override;
    unsigned logicalCpuCount() const override;
    Result<std::unique_ptr<ProcessHandle>> open(Pid pid) override;
    bool emptyWorkingSet(Pid pid) override;
    Result<std::string> processName(Pid pid) const override;
    bool belongsToMachine(Pid pid) const override;

    struct State;

private:
    // A text field of a live process: vanished and denied as the real table reports them.
    Result<std::string> textField(Pid pid, std::optional<std::string> ProcessInfo::*field) const;

    std::shared_ptr<State> m_state;
};

}  // namespace zaruza::platform::testing
