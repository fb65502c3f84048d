#pragma once

// Process table (read side) and process control.

#include "platform/result.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zaruza::platform {

using Pid = std::uint32_t;

// Attributes a snapshot may ask for; pid is always there.
enum ProcessField : unsigned {
    FieldName = 1u << 0,
    FieldExe = 1u << 1,
    FieldCmdline = 1u << 2,
    FieldUser = 1u << 3,
    FieldParent = 1u << 4,
    FieldCreateTime = 1u << 5,
    FieldMemory = 1u << 6,
    FieldCpuTimes = 1u << 7,
    FieldAll = 0xFFu,
};

// One process as the system reports it. A field that was not asked for, or that cannot be
// read, is absent. Paths are in Windows form.
struct ProcessInfo {
    Pid pid = 0;
    std::optional<std::string> name;  // letter case unchanged
    std::optional<std::string> exe;
    std::optional<std::vector<std::string>> cmdline;
    std::optional<std::string> user;
    std::optional<Pid> parent;
    std::optional<double> createTime;  // wall-clock seconds since the epoch
    std::optional<std::uint64_t> residentBytes;
    std::optional<double> userSeconds;
    std::optional<double> systemSeconds;
};

// Windows priority-class values; they are persisted, so these exact numbers are used.
namespace priority {
inline constexpr std::uint32_t Idle = 0x40;
inline constexpr std::uint32_t BelowNormal = 0x4000;
inline constexpr std::uint32_t Normal = 0x20;
inline constexpr std::uint32_t AboveNormal = 0x8000;
inline constexpr std::uint32_t High = 0x80;
inline constexpr std::uint32_t Realtime = 0x100;
bool isValidClass(std::uint32_t value);
}  // namespace priority

enum class WaitOutcome { Exited, TimedOut };

// An opened process. The handle pins the process it was opened on: once that process has
// ended, every call reports NotFound (vanished) and never reaches a later process that
// happens to get the same pid. Destroying the handle closes it.
class ProcessHandle {
public:
    virtual ~ProcessHandle();
    virtual Pid pid() const = 0;
    // Creation time (wall-clock seconds) of the process this handle pins, read at open, so a
    // caller can tell it is still the process it listed earlier and not a later one that
    // got the same pid. Absent when it could not be read.
    virtual std::optional<double> createTime() const { return std::nullopt; }
    // Whether the program may end or re-prioritise the process this handle pins, decided when
    // it was opened: false where every change is refused (host mode) and, on a simulated
    // machine, for a process outside it. terminate(), kill() and setPriorityClass() then
    // refuse with AccessDenied, so a caller that records a change ahead of making it asks
    // this first.
    virtual bool mayChange() const = 0;
    // Polite end request (Linux: SIGTERM). NotFound when the process has vanished,
    // AccessDenied when refused.
    virtual Status terminate() = 0;
    // Forced end (Linux: SIGKILL).
    virtual Status kill() = 0;
    // Waits up to `timeout` for the process to end. Exited also for a process that had
    // already ended.
    virtual Result<WaitOutcome> wait(std::chrono::milliseconds timeout) = 0;
    virtual Result<std::uint32_t> priorityClass() = 0;
    // InvalidArgument for a value that is not one of the six classes.
    virtual Status setPriorityClass(std::uint32_t priorityClass) = 0;
};

class ProcessTable {
public:
    virtual ~ProcessTable();
    // All processes in ascending pid order; a process that ends meanwhile is left out.
    // `fields` is a mask of ProcessField. Fails only when the enumeration as a whole fails.
    virtual Result<std::vector<ProcessInfo>> snapshot(unsigned fields) const = 0;
    // NotFound when the process has ended; an empty text when the system gives no path.
    virtual Result<std::string> exePath(Pid pid) const = 0;
    virtual Result<Pid> parentPid(Pid pid) const = 0;
    virtual Pid ownPid() const = 0;
    virtual std::string ownExePath() const = 0;  // Windows form; empty when unknown
    virtual unsigned logicalCpuCount() const = 0;  // 0 when unknown
    virtual Result<std::unique_ptr<ProcessHandle>> open(Pid pid) = 0;
    // Empties the working set of a process; false on any failure, never throws.
    virtual bool emptyWorkingSet(Pid pid) = 0;
    // The name a snapshot gives the process now (an empty text when the system gives none);
    // NotFound when it has ended, AccessDenied when refused.
    virtual Result<std::string> processName(Pid pid) const = 0;
    // False for a process of another machine than the one the program acts on: on a
    // simulated machine one whose executable lies outside it (or that has ended), which is
    // never ended or changed. Every process counts where the table stands for the machine
    // itself.
    virtual bool belongsToMachine(Pid) const { return true; }
};

// Whether `handle`, opened on a pid taken from a listing, pins the very process listed there:
// a reused pid shows another creation time, and since creation times are stamped in clock
// ticks, a process that got the pid within the same tick shows another name. False when the
// handle has no creation time or another one; the name is compared with what a snapshot
// gives now. Unavailable when the listing had no creation time: such a pid is never acted
// on. Otherwise fails as processName() does (NotFound once it has ended, AccessDenied when
// refused).
Result<bool> isListedProcess(const ProcessTable& table, const ProcessHandle& handle,
                             const std::optional<double>& listedCreateTime, const std::string& listedName);

}  // namespace zaruza::platform
