#pragma once

#include "platform/act_scope.h"
#include "platform/path_map.h"
#include "platform/processes.h"

namespace zaruza::platform {

// Processes through /proc; control through pidfds, so a handle never signals a later
// process that reused the pid. Ending, re-prioritising and trimming are allowed only for
// processes whose executable lies inside `scope` (nowhere in host mode). Kernel threads
// are not listed: they have no executable and cannot be ended.
class LinuxProcessTable : public ProcessTable {
public:
    LinuxProcessTable(PathMap paths, ActScope scope, std::string procRoot = "/proc");

    Result<std::vector<ProcessInfo>> snapshot(unsigned fields) const override;
    Result<std::string> exePath(Pid pid) const override;
    Result<Pid> parentPid(Pid pid) const override;
    Pid ownPid() const override;
    std::string ownExePath() const override;
    unsigned logicalCpuCount() const override;
    Result<std::unique_ptr<ProcessHandle>> open(Pid pid) override;
    bool emptyWorkingSet(Pid pid) override;
    Result<std::string> processName(Pid pid) const override;
    // In host mode every process; on a simulated machine those whose executable lies in it.
    bool belongsToMachine(Pid pid) const override;

    // Nice value <-> priority class.
    static int niceForClass(std::uint32_t priorityClass);
    static std::uint32_t classForNice(int nice);

private:
    PathMap m_paths;
    ActScope m_scope;
    std::string m_proc;
    double m_bootTime = 0.0;
    long m_ticks = 100;
};

}  // namespace zaruza::platform
