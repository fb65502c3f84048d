/*
 * Keeps scripted processes by pid and answers listings, lookups and control calls from that table.
 * open() turns a pid into a handle that shares the table's State and remembers the serial number
 * of the process it was opened on. Handle operations look the process up again by pid and serial,
 * so they notice when it has ended or its pid has passed to another process. Table and handles
 * guard the State with one mutex that is not recursive: code already holding it must not call a
 * method that locks.
 */
#include "platform/testing/fake_processes.h"

#include <map>

namespace zaruza::platform::testing {

// One life of a pid. The serial tells apart processes that held the same pid one after another.
struct Entry {
    FakeProcess process;
    std::uint64_t serial = 0;
};

struct FakeProcessTable::State {
    mutable std::mutex mutex;
    std::map<Pid, Entry> live;
    // Rises with every process added or swapped in, and starts at 1, so the default serial 0 of an
    // Entry belongs to no process in the table.
    std::uint64_t nextSerial = 1;
    std::optional<Error> failNext;
    Pid ownPid = 1;
    std::string ownExe = "C:\\Program Files\\ZARUZA\\zaruza.exe";
    unsigned cpus = 4;
    std::vector<std::string> calls;
    // Processes waiting to take over a pid; open() removes the one it uses.
    std::map<Pid, FakeProcess> replaceOnOpen;

    // Does not lock: the caller must hold the mutex, as for find() below.
    void record(std::string call) { calls.push_back(std::move(call)); }
    // Returns null when the pid is gone or belongs to a later process. If pid 7 was added with
    // serial 1 and added again with serial 2, a handle with serial 1 finds nothing. The pointer is
    // good only until the entry is erased or the lock is released.
    Entry* find(Pid pid, std::uint64_t serial)
    {
        auto it = live.find(pid);
        if (it == live.end() || it->second.serial != serial)
            return nullptr;
        return &it->second;
    }
};

namespace {

Error vanished(Pid pid) { return Error::notFound("process " + std::to_string(pid) + " has ended", 3); }
Error denied(Pid pid) { return Error::accessDenied("access denied to process " + std::to_string(pid), 5); }

// Holds pid and serial instead of a pointer to the entry, which could dangle once the process
// ends. The creation time and the right to change are copies taken at open(), so a later update()
// does not alter them. Sharing the State keeps the handle working after the table object is gone.
class FakeHandle : public ProcessHandle {
public:
    FakeHandle(std::shared_ptr<FakeProcessTable::State> s, Pid pid, std::uint64_t serial, std::optional<double> created,
               bool mayChange)
        : m_s(std::move(s)), m_pid(pid), m_serial(serial), m_created(created), m_mayChange(mayChange)
    {
    }
    Pid pid() const override { return m_pid; }
    std::optional<double> createTime() const override { return m_created; }
    bool mayChange() const override { return m_mayChange; }

    Status terminate() override
    {
        std::lock_guard lock(m_s->mutex);
        // Recorded before any check, so refused calls and calls on ended processes appear in
        // calls() too.
        m_s->record("terminate " + std::to_string(m_pid));
        Entry* e = m_s->find(m_pid, m_serial);
        // An ended process is reported as vanished even through a handle without the right to
        // change it.
        if (!e)
            return vanished(m_pid);
        if (!m_mayChange)
            return denied(m_pid);
        // Either way the caller gets success; only wait() or a look at the table shows whether the
        // process really ended.
        if (!e->process.ignoresTerminate)
            m_s->live.erase(m_pid);
        return okStatus();
    }
    Status kill() override
    {
        std::lock_guard lock(m_s->mutex);
        m_s->record("kill " + std::to_string(m_pid));
        Entry* e = m_s->find(m_pid, m_serial);
        if (!e)
            return vanished(m_pid);
        if (!m_mayChange)
            return denied(m_pid);
        // ignoresTerminate plays no part here, so a process that ignores terminate() can still be
        // killed.
        if (!e->process.survivesKill)
            m_s->live.erase(m_pid);
        return okStatus();
    }
    Result<WaitOutcome> wait(std::chrono::milliseconds timeout) override
    {
        // Never sleeps: a process that is still there after the call simply timed out.
        std::lock_guard lock(m_s->mutex);
        m_s->record("wait " + std::to_string(m_pid) + " " + std::to_string(timeout.count()));
        // The timeout is only recorded. A pid taken over by another process counts as Exited,
        // because the serial no longer matches.
        return m_s->find(m_pid, m_serial) ? WaitOutcome::TimedOut : WaitOutcome::Exited;
    }
    Result<std::uint32_t> priorityClass() override
    {
        std::lock_guard lock(m_s->mutex);
        m_s->record("priority " + std::to_string(m_pid));
        Entry* e = m_s->find(m_pid, m_serial);
        if (!e)
            return vanished(m_pid);
        // Reading needs no right to change, so the priority of a process of another machine can be
        // read unless denyPriority is set.
        if (e->process.denyPriority)
            return denied(m_pid);
        return e->process.priorityClass;
    }
    Status setPriorityClass(std::uint32_t cls) override
    {
        std::lock_guard lock(m_s->mutex);
        m_s->record("setPriority " + std::to_string(m_pid) + " " + std::to_string(cls));
        // Checked before the lookup: a bad class is an invalid argument even when the process has
        // ended.
        if (!priority::isValidClass(cls))
            return Error::invalidArgument("not a priority class: " + std::to_string(cls));
        Entry* e = m_s->find(m_pid, m_serial);
        if (!e)
            return vanished(m_pid);
        if (e->process.denyPriority || !m_mayChange)
            return denied(m_pid);
        e->process.priorityClass = cls;
        return okStatus();
    }

private:
    std::shared_ptr<FakeProcessTable::State> m_s;
    Pid m_pid;
    std::uint64_t m_serial;
    std::optional<double> m_created;
    bool m_mayChange;
};

// Copies the requested fields and leaves the others as a default ProcessInfo has them, so code
// that forgot to ask for a field does not get it by luck. The pid is filled in regardless of the
// flags.
ProcessInfo masked(const ProcessInfo& in, unsigned fields)
{
    ProcessInfo out;
    out.pid = in.pid;
    if (fields & FieldName)
        out.name = in.name;
    if (fields & FieldExe)
        out.exe = in.exe;
    if (fields & FieldCmdline)
        out.cmdline = in.cmdline;
    if (fields & FieldUser)
        out.user = in.user;
    if (fields & FieldParent)
        out.parent = in.parent;
    if (fields & FieldCreateTime)
        out.createTime = in.createTime;
    if (fields & FieldMemory)
        out.residentBytes = in.residentBytes;
    // One flag covers both times.
    if (fields & FieldCpuTimes) {
        out.userSeconds = in.userSeconds;
        out.systemSeconds = in.systemSeconds;
    }
    return out;
}

}  // namespace

FakeProcessTable::FakeProcessTable() : m_state(std::make_shared<State>()) {}

void FakeProcessTable::add(FakeProcess process)
{
    std::lock_guard lock(m_state->mutex);
    const Pid pid = process.info.pid;
    // A new serial even when the pid is already live, which cuts off handles opened on the
    // replaced process.
    m_state->live[pid] = Entry{std::move(process), m_state->nextSerial++};
}

void FakeProcessTable::replaceOnNextOpen(FakeProcess next)
{
    std::lock_guard lock(m_state->mutex);
    const Pid pid = next.info.pid;
    // The live table stays as it is until open(). A second call for the same pid before that
    // replaces the first.
    m_state->replaceOnOpen.insert_or_assign(pid, std::move(next));
}

void FakeProcessTable::add(ProcessInfo info)
{
    FakeProcess p;
    p.info = std::move(info);
    // Called without the lock, since the other overload takes it.
    add(std::move(p));
}

void FakeProcessTable::end(Pid pid)
{
    std::lock_guard lock(m_state->mutex);
    m_state->live.erase(pid);
}

void FakeProcessTable::update(Pid pid, const std::function<void(FakeProcess&)>& change)
{
    std::lock_guard lock(m_state->mutex);
    // The callback runs under the lock, so it must not call back into this table. The serial is
    // kept, so open handles stay attached. For an unknown pid the callback is not run.
    if (auto it = m_state->live.find(pid); it != m_state->live.end())
        change(it->second.process);
}

std::optional<FakeProcess> FakeProcessTable::find(Pid pid) const
{
    std::lock_guard lock(m_state->mutex);
    if (auto it = m_state->live.find(pid); it != m_state->live.end())
        return it->second.process;
    return std::nullopt;
}

bool FakeProcessTable::isAlive(Pid pid) const { return find(pid).has_value(); }

void FakeProcessTable::failNextSnapshot(Error error)
{
    std::lock_guard lock(m_state->mutex);
    m_state->failNext = std::move(error);
}

void FakeProcessTable::setOwnPid(Pid pid)
{
    std::lock_guard lock(m_state->mutex);
    m_state->ownPid = pid;
}

void FakeProcessTable::setOwnExePath(std::string path)
{
    std::lock_guard lock(m_state->mutex);
    m_state->ownExe = std::move(path);
}

void FakeProcessTable::setLogicalCpuCount(unsigned count)
{
    std::lock_guard lock(m_state->mutex);
    m_state->cpus = count;
}

std::vector<std::string> FakeProcessTable::calls() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->calls;
}

void FakeProcessTable::clearCalls()
{
    std::lock_guard lock(m_state->mutex);
    m_state->calls.clear();
}

Result<std::vector<ProcessInfo>> FakeProcessTable::snapshot(unsigned fields) const
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->failNext) {
        // Used once: the error is taken out and cleared, so the following snapshot succeeds.
        Error e = std::move(*m_state->failNext);
        m_state->failNext.reset();
        return e;
    }
    std::vector<ProcessInfo> out;
    for (const auto& [pid, e] : m_state->live)  // std::map: ascending pid
        out.push_back(masked(e.process.info, fields));
    return out;
}

// Shared by exePath() and processName(), which pick the field through the member pointer. An
// absent field of a readable process gives an empty string, not an error.
Result<std::string> FakeProcessTable::textField(Pid pid, std::optional<std::string> ProcessInfo::*field) const
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->live.find(pid);
    if (it == m_state->live.end())
        return vanished(pid);
    if (it->second.process.denyAccess)
        return denied(pid);
    return (it->second.process.info.*field).value_or(std::string());
}

Result<std::string> FakeProcessTable::exePath(Pid pid) const { return textField(pid, &ProcessInfo::exe); }

Result<Pid> FakeProcessTable::parentPid(Pid pid) const
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->live.find(pid);
    if (it == m_state->live.end())
        return vanished(pid);
    // Unlike textField(), an absent parent is an error, and denyAccess is not looked at.
    if (!it->second.process.info.parent)
        return denied(pid);
    return *it->second.process.info.parent;
}

Pid FakeProcessTable::ownPid() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->ownPid;
}

std::string FakeProcessTable::ownExePath() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->ownExe;
}

unsigned FakeProcessTable::logicalCpuCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->cpus;
}

Result<std::unique_ptr<ProcessHandle>> FakeProcessTable::open(Pid pid)
{
    std::lock_guard lock(m_state->mutex);
    m_state->record("open " + std::to_string(pid));
    // Done before the lookup so that this same open() meets the new process. extract() also
    // removes the waiting entry, so later opens see no further swap. The pid need not have been
    // live before.
    if (auto next = m_state->replaceOnOpen.extract(pid))
        m_state->live[pid] = Entry{std::move(next.mapped()), m_state->nextSerial++};
    auto it = m_state->live.find(pid);
    if (it == m_state->live.end())
        return vanished(pid);
    // Comes before the access check, so a process with both flags vanishes. It is erased, so later
    // listings lack it as well.
    if (it->second.process.vanishOnOpen) {
        m_state->live.erase(it);
        return vanished(pid);
    }
    if (it->second.process.denyAccess)
        return denied(pid);
    // A process of another machine can be opened; its handle merely lacks the right to change it,
    // and terminate() and kill() then report access denied.
    return std::unique_ptr<ProcessHandle>(std::make_unique<FakeHandle>(
        m_state, pid, it->second.serial, it->second.process.info.createTime, !it->second.process.outsideMachine));
}

bool FakeProcessTable::emptyWorkingSet(Pid pid)
{
    std::lock_guard lock(m_state->mutex);
    // Nothing in the table changes: residentBytes keeps its value even when the result is true.
    m_state->record("trim " + std::to_string(pid));
    auto it = m_state->live.find(pid);
    return it != m_state->live.end() && !it->second.process.denyAccess && !it->second.process.trimRefused
        && !it->second.process.outsideMachine;
}

bool FakeProcessTable::belongsToMachine(Pid pid) const
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->live.find(pid);
    // An unknown pid counts as belonging to this machine.
    return it == m_state->live.end() || !it->second.process.outsideMachine;
}

Result<std::string> FakeProcessTable::processName(Pid pid) const { return textField(pid, &ProcessInfo::name); }

}  // namespace zaruza::platform::testing
