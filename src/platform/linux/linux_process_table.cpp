/*
 * Answers questions about running processes by reading the text files and links under a proc root,
 * and changes a single process through a handle. Bulk and lookup queries go by process number and
 * treat a process that disappears midway as ended. The handle instead keeps a pidfd, which stays
 * bound to the process that was opened even if its number is used again. Opening takes the pidfd
 * first, then decides the scope and reads the start time, checking afterwards that the process is
 * still alive. The handle carries that scope decision for its whole life and consults it before
 * changing anything.
 */
#include "platform/linux/linux_process_table.h"

#include "platform/linux/fd_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

namespace zaruza::platform {

namespace {

constexpr unsigned long kKernelThreadFlag = 0x00200000;  // PF_KTHREAD

// Goes to the kernel by system call number, so it needs no C library wrapper. A failure is -1 with
// the reason in errno, which callers must read before calling anything else.
int pidfdOpen(Pid pid) { return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)); }

// Signal 0 delivers nothing and only reports whether the process could be signalled. Callers send
// it after reading from the proc root: success proves the pinned process was still there, so its
// number had not passed to another one meanwhile.
int pidfdSendSignal(int fd, int sig) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0)); }

// Reads a whole small file relative to a directory fd. Returns errno on failure, 0 on
// success.
int readAt(int dirfd, const char* name, std::string& out, unsigned* owner = nullptr)
{
    const int fd = ::openat(dirfd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Taken from the open descriptor, so owner and contents come from the same file. If fstat
    // fails, the caller's preset value stays.
    if (owner) {
        // The files of /proc/<pid> belong to the process's effective user.
        struct stat sb {};
        if (::fstat(fd, &sb) == 0)
            *owner = sb.st_uid;
    }
    // /proc files hand out whole records: a short read is the end, which saves the extra
    // read that would only return 0.
    const int err = readToEnd(fd, out, {.chunk = 4096, .shortReadEnds = true});
    ::close(fd);
    return err;
}

// The kernel appends " (deleted)" to the executable link once the file has been unlinked, as after
// an update of a running program. The suffix is cut so that names and scope checks see the path:
// "/opt/a (deleted)" has 16 characters, loses 10 and becomes "/opt/a". Returns errno on failure, 0
// on success.
int readLinkAt(int dirfd, const char* name, std::string& out)
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(dirfd, name, buf, sizeof buf);
    if (n < 0)
        return errno;
    // readlinkat does not end the text with a null byte, so the length must come from its return
    // value.
    out.assign(buf, static_cast<std::size_t>(n));
    static constexpr std::string_view deleted = " (deleted)";
    if (out.size() > deleted.size() && out.compare(out.size() - deleted.size(), deleted.size(), deleted) == 0)
        out.resize(out.size() - deleted.size());
    return 0;
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Accepts a number followed by other text, so "12ab" gives 12, and a last field with a newline
// behind it still parses. Leading blanks and a plus sign are refused, and on failure the value
// keeps what it held.
template <class T>
bool parseNumber(std::string_view s, T& value)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc();
}

// The fields of /proc/<pid>/stat after the command name (which may hold blanks and
// parentheses, so it ends at the last ')').
struct StatFields {
    char state = '?';
    Pid ppid = 0;
    unsigned long flags = 0;
    unsigned long long utime = 0, stime = 0, starttime = 0;
    long long rssPages = 0;
    unsigned policy = 0;
    std::string comm;
};

// Splits the text at the last ')' and then at single blanks. For "42 (a) b) S 1 ..." the brackets
// lie at 3 and 8, so the name is "a) b" and the rest starts at index 10 with the state. The state
// is field 3 of the file, so tok[i] holds field i + 3: tok[1] is the parent, tok[19] the start
// time (field 22). Returns false when a required field is missing or is no number.
bool parseStat(const std::string& text, StatFields& out)
{
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    out.comm = text.substr(open + 1, close - open - 1);
    std::string_view rest(text);
    // Skips the bracket and the blank after it. The bound matters for text that ends at the
    // bracket, because removing more than the view holds is undefined.
    rest.remove_prefix(std::min(rest.size(), close + 2));
    std::string_view tok[40];
    std::size_t count = 0;
    while (!rest.empty() && count < 40) {
        const auto sp = rest.find(' ');
        tok[count++] = rest.substr(0, sp);
        if (sp == std::string_view::npos)
            break;
        rest.remove_prefix(sp + 1);
    }
    // The highest required index is 21, the resident pages, so fewer than 22 fields cannot be
    // used.
    if (count < 22)
        return false;
    out.state = tok[0].empty() ? '?' : tok[0][0];
    bool ok = parseNumber(tok[1], out.ppid) && parseNumber(tok[6], out.flags) && parseNumber(tok[11], out.utime)
        && parseNumber(tok[12], out.stime) && parseNumber(tok[19], out.starttime) && parseNumber(tok[21], out.rssPages);
    if (count > 38)
        parseNumber(tok[38], out.policy);
    return ok;
}

// The cache lives as long as one snapshot, so each user is looked up once however many processes
// they own. The number used as a fallback is cached too.
std::string userName(unsigned uid, std::map<unsigned, std::string>& cache)
{
    if (auto it = cache.find(uid); it != cache.end())
        return it->second;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    std::string name;
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
        name = result->pw_name;
    else
        name = std::to_string(uid);  // no passwd entry: the number stands for the user
    cache.emplace(uid, name);
    return name;
}

// Answers false whenever the folder or the link cannot be read, so a process whose executable is
// unknown counts as outside. The pid is a bare number here; a caller that needs the answer to hold
// for a pinned process must check afterwards that this process is still alive.
bool exeInScope(const std::string& proc, Pid pid, const ActScope& scope)
{
    std::string host;
    const std::string dir = proc + "/" + std::to_string(pid);
    const int pfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return false;
    const bool ok = readLinkAt(pfd, "exe", host) == 0 && scope.allowsCanonicalPath(host);
    ::close(pfd);
    return ok;
}

// Owns the pidfd and closes it when destroyed. Waiting and signalling go through the pidfd;
// priorities can only be reached by number, so those methods check before and after that the
// pinned process has not ended.
class LinuxProcessHandle : public ProcessHandle {
public:
    LinuxProcessHandle(Pid pid, int pidfd, bool inScope, std::string proc, std::string refusal,
                       std::optional<double> created)
        : m_pid(pid), m_fd(pidfd), m_inScope(inScope), m_proc(std::move(proc)), m_refusal(std::move(refusal)),
          m_created(created)
    {
    }
    ~LinuxProcessHandle() override { ::close(m_fd); }

    Pid pid() const override { return m_pid; }
    std::optional<double> createTime() const override { return m_created; }
    bool mayChange() const override { return m_inScope; }

    // SIGTERM can be handled or ignored by the process, so success means the signal was sent, not
    // that the process ended; wait tells that. SIGKILL cannot be caught.
    Status terminate() override { return sendSignal(SIGTERM); }
    Status kill() override { return sendSignal(SIGKILL); }

    // A pidfd becomes readable when its process ends, which also works for processes that are not
    // our children. The deadline is fixed once, so an interrupted poll resumes with what is left:
    // interrupted after 300 ms of 1000, it waits about 700 more.
    Result<WaitOutcome> wait(std::chrono::milliseconds timeout) override
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + timeout;
        for (;;) {
            // Rounded up, so that a time-out is reported only once the deadline has passed.
            const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
            struct pollfd p {
                m_fd, POLLIN, 0
            };
            // A negative time would make poll wait without limit, so a passed deadline is raised
            // to 0, which checks once and returns.
            const int r = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
            if (r > 0)
                return WaitOutcome::Exited;
            if (r == 0)
                return WaitOutcome::TimedOut;
            if (errno != EINTR)
                return Error::fromErrno(errno, "wait for process " + std::to_string(m_pid));
        }
    }

    Result<std::uint32_t> priorityClass() override
    {
        if (exited())
            return vanished();
        errno = 0;
        const int policy = ::sched_getscheduler(static_cast<pid_t>(m_pid));
        // A real-time scheduling policy outranks any nice value, so it decides the class before
        // the nice value is read.
        if (policy == SCHED_FIFO || policy == SCHED_RR)
            return priority::Realtime;
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(m_pid));
        // -1 is also a valid nice value, so only errno, cleared just before the call, tells a
        // failure from a result.
        if (nice == -1 && errno != 0)
            return Error::fromErrno(errno, "read the priority of process " + std::to_string(m_pid));
        // The calls above went by number. If the pinned process is still alive here, the number
        // was its own throughout; otherwise the value may belong to a successor and is dropped.
        if (exited())
            return vanished();
        return LinuxProcessTable::classForNice(nice);
    }

    // Checks the class, then whether the process lives, then the scope, so an ended process is
    // reported as gone even when it lies outside the scope. Threads are listed once and set one by
    // one, so an error can be returned after some of them were already changed.
    Status setPriorityClass(std::uint32_t cls) override
    {
        if (!priority::isValidClass(cls))
            return Error::invalidArgument("not a priority class: " + std::to_string(cls));
        if (exited())
            return vanished();
        if (!m_inScope)
            return Error::accessDenied(m_refusal);
        const int nice = LinuxProcessTable::niceForClass(cls);
        // Linux keeps a nice value per thread, so every thread of the process is set.
        const std::string taskDir = m_proc + "/" + std::to_string(m_pid) + "/task";
        std::vector<pid_t> tids;
        if (DIR* d = ::opendir(taskDir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                pid_t tid = 0;
                if (parseNumber(std::string_view(e->d_name), tid) && tid > 0)
                    tids.push_back(tid);
            }
            ::closedir(d);
        }
        // Without a readable thread list the process number serves, as it is also the id of the
        // main thread.
        if (tids.empty())
            tids.push_back(static_cast<pid_t>(m_pid));
        // Results over all threads: success, ESRCH, success counts as done; success, EACCES,
        // success returns the EACCES error; ESRCH from each thread leaves both variables untouched
        // and means the process has ended.
        bool any = false;
        int lastErr = 0;
        for (pid_t tid : tids) {
            if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0)
                any = true;
            else if (errno != ESRCH)  // a thread that just ended does not count
                lastErr = errno;
        }
        if (exited())
            return vanished();
        if (lastErr)
            return Error::fromErrno(lastErr, "set the priority of process " + std::to_string(m_pid));
        if (!any)
            return vanished();
        return okStatus();
    }

private:
    // Polls with a zero time-out, so it never blocks. A process that has ended but has not been
    // reaped by its parent already counts as exited, while a failing poll counts as not exited.
    bool exited() const
    {
        struct pollfd p {
            m_fd, POLLIN, 0
        };
        return ::poll(&p, 1, 0) > 0;
    }
    Error vanished() const { return Error::notFound("process " + std::to_string(m_pid) + " has ended", ESRCH); }

    Status sendSignal(int sig)
    {
        if (exited())
            return vanished();
        if (!m_inScope)
            return Error::accessDenied(m_refusal);
        // The process can end between the check above and this call. The pidfd then yields ESRCH
        // instead of reaching a new process with the same number.
        if (pidfdSendSignal(m_fd, sig) != 0) {
            if (errno == ESRCH)
                return vanished();
            return Error::fromErrno(errno, "signal process " + std::to_string(m_pid));
        }
        return okStatus();
    }

    Pid m_pid;
    int m_fd;
    bool m_inScope;
    std::string m_proc;
    // Chosen when the handle is opened, and empty if the process is in scope.
    std::string m_refusal;
    std::optional<double> m_created;
};

}  // namespace

// Reads the two values that turn tick counts into times: ticks per second and the boot time in
// seconds since the epoch. Failures are not reported; without a positive boot time, creation times
// are simply left unset.
LinuxProcessTable::LinuxProcessTable(PathMap paths, ActScope scope, std::string procRoot)
    : m_paths(std::move(paths)), m_scope(std::move(scope)), m_proc(std::move(procRoot))
{
    const long t = ::sysconf(_SC_CLK_TCK);
    if (t > 0)
        m_ticks = t;
    const int dfd = ::open(m_proc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        std::string stat;
        if (readAt(dfd, "stat", stat) == 0) {
            // The leading newline ties the match to the start of a line. The pattern is 7
            // characters long, hence the offset below, and strtod stops at the end of the number.
            const auto pos = stat.find("\nbtime ");
            if (pos != std::string::npos)
                m_bootTime = std::strtod(stat.c_str() + pos + 7, nullptr);
        }
        ::close(dfd);
    }
}

// A lower nice value means more processor time. Normal and unknown classes share 0, so callers
// that must refuse unknown classes check them first.
int LinuxProcessTable::niceForClass(std::uint32_t cls)
{
    switch (cls) {
    case priority::Idle:
        return 19;
    case priority::BelowNormal:
        return 10;
    case priority::AboveNormal:
        return -5;
    case priority::High:
        return -10;
    case priority::Realtime:
        return -20;
    default:
        return 0;
    }
}

// Sorts any nice value into a band around those niceForClass hands out: 7 gives BelowNormal, -4
// still Normal, -5 AboveNormal. Values from -10 down give High; Realtime is not derived from nice
// but from the scheduling policy in priorityClass.
std::uint32_t LinuxProcessTable::classForNice(int nice)
{
    if (nice >= 15)
        return priority::Idle;
    if (nice >= 5)
        return priority::BelowNormal;
    if (nice >= -4)
        return priority::Normal;
    if (nice >= -9)
        return priority::AboveNormal;
    return priority::High;
}

// `fields` selects what is read per process, which keeps cheap queries cheap. Only a failure to
// open the proc root is an error; processes that end during the walk are left out, so the result
// is no single moment's picture. Entries come in ascending pid order.
Result<std::vector<ProcessInfo>> LinuxProcessTable::snapshot(unsigned fields) const
{
    DIR* d = ::opendir(m_proc.c_str());
    if (!d)
        return Error::fromErrno(errno, "list " + m_proc);
    std::vector<Pid> pids;
    while (dirent* e = ::readdir(d)) {
        Pid pid = 0;
        if (e->d_name[0] >= '1' && e->d_name[0] <= '9' && parseNumber(std::string_view(e->d_name), pid))
            pids.push_back(pid);
    }
    // This descriptor belongs to the directory stream, so it must not be closed by itself, and the
    // stream has to stay open until the last process is read.
    const int procFd = ::dirfd(d);
    std::sort(pids.begin(), pids.end());

    std::vector<ProcessInfo> out;
    out.reserve(pids.size());
    std::map<unsigned, std::string> users;
    std::string buf, exeHost;
    for (Pid pid : pids) {
        // Paths relative to /proc ("123/stat") spare opening each process's folder.
        char rel[32];
        // The number may take up to 16 of the 32 bytes and the leaf is written behind it, so 1234
        // with "/stat" gives "1234/stat". Each call of `file` overwrites the previous leaf, so its
        // result is good only until the next call.
        char* tail = std::to_chars(rel, rel + 16, pid).ptr;
        auto file = [&](const char* leaf) {
            std::strcpy(tail, leaf);
            return rel;
        };
        // Kernel threads and ended processes have no executable link; when the caller asks
        // for names or paths that answer comes first and spares reading their status.
        bool haveExe = false;
        const bool wantExe = fields & (FieldName | FieldExe);
        if (wantExe) {
            const int err = readLinkAt(procFd, file("/exe"), exeHost);
            if (err == ENOENT || err == ESRCH)
                continue;
            // Other errors, such as a refused permission for another user's process, do not drop
            // the process; its name then comes from the arguments or the short command name.
            haveExe = err == 0 && !exeHost.empty();
        }
        StatFields st;
        // UINT_MAX marks an owner that was not asked for or could not be read; the user then stays
        // unset.
        unsigned owner = UINT_MAX;
        if (readAt(procFd, file("/stat"), buf, (fields & FieldUser) ? &owner : nullptr) != 0 || !parseStat(buf, st)
            || (st.flags & kKernelThreadFlag) || st.state == 'Z' || st.state == 'X')
            continue;  // ended since the listing, a kernel thread, or already ended
        ProcessInfo info;
        info.pid = pid;
        bool gone = false;
        // A host path with no counterpart in the path map leaves `exe` unset, but the name can
        // still be taken from the host path further down.
        if (fields & FieldExe && haveExe) {
            if (auto w = m_paths.fromHost(exeHost))
                info.exe = *w;
        }
        std::optional<std::vector<std::string>> argv;
        if (fields & (FieldCmdline | FieldName)) {
            // The arguments are also read for the name alone, but only if the executable cannot
            // supply it.
            bool needArgv = (fields & FieldCmdline) || !haveExe;
            if (needArgv) {
                const int err = readAt(procFd, file("/cmdline"), buf);
                gone = gone || err == ESRCH;
                // An empty command line leaves `argv` without a value, rather than with an empty
                // list.
                if (err == 0 && !buf.empty()) {
                    std::vector<std::string> args;
                    std::size_t start = 0;
                    // Each argument ends with a null byte. "a\0\0b\0" gives "a", "" and "b": empty
                    // arguments are kept, and the final null byte adds none.
                    while (start < buf.size()) {
                        auto end = buf.find('\0', start);
                        if (end == std::string::npos)
                            end = buf.size();
                        args.emplace_back(buf, start, end - start);
                        start = end + 1;
                    }
                    argv = std::move(args);
                }
            }
        }
        if (fields & FieldCmdline)
            info.cmdline = argv;
        if (fields & FieldName) {
            // The executable's name, not the 15-character comm.
            if (haveExe)
                info.name = baseName(exeHost);
            else if (argv && !argv->empty() && !argv->front().empty())
                info.name = baseName(argv->front());
            else if (!st.comm.empty())
                info.name = st.comm;
        }
        if (fields & FieldUser && owner != UINT_MAX)
            info.user = userName(owner, users);
        if (fields & FieldParent)
            info.parent = st.ppid;
        // The start time counts ticks since boot: with boot time 1000, start 250 and 100 ticks per
        // second the result is 1002.5.
        if (fields & FieldCreateTime && m_bootTime > 0)
            info.createTime = m_bootTime + static_cast<double>(st.starttime) / static_cast<double>(m_ticks);
        if (fields & FieldMemory && st.rssPages >= 0)
            info.residentBytes = static_cast<std::uint64_t>(st.rssPages) * static_cast<std::uint64_t>(::getpagesize());
        if (fields & FieldCpuTimes) {
            info.userSeconds = static_cast<double>(st.utime) / static_cast<double>(m_ticks);
            info.systemSeconds = static_cast<double>(st.stime) / static_cast<double>(m_ticks);
        }
        // The command line reported that the process had ended after its status was read, so the
        // half-filled entry is dropped.
        if (!gone)
            out.push_back(std::move(info));
    }
    ::closedir(d);
    return out;
}

// An empty string is a successful answer: the process has no executable link, or its path has no
// counterpart in the path map. Errors are kept for processes that have ended or cannot be read.
Result<std::string> LinuxProcessTable::exePath(Pid pid) const
{
    const std::string dir = m_proc + "/" + std::to_string(pid);
    const int pfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return Error::fromErrno(errno, "process " + std::to_string(pid));
    std::string host;
    const int err = readLinkAt(pfd, "exe", host);
    ::close(pfd);
    if (err == ESRCH)
        return Error::notFound("process " + std::to_string(pid) + " has ended", err);
    if (err == ENOENT)
        return std::string();  // no executable (a zombie or kernel thread)
    if (err)
        return Error::fromErrno(err, "executable of process " + std::to_string(pid));
    return m_paths.fromHost(host).value_or(std::string());
}

Result<Pid> LinuxProcessTable::parentPid(Pid pid) const
{
    const std::string dir = m_proc + "/" + std::to_string(pid);
    const int pfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return Error::fromErrno(errno, "process " + std::to_string(pid));
    std::string buf;
    const int err = readAt(pfd, "stat", buf);
    ::close(pfd);
    StatFields st;
    // Once the folder was opened, a missing status file means that the process is gone, so it is
    // reported with the same code as an ended process.
    if (err)
        return Error::fromErrno(err == ENOENT ? ESRCH : err, "process " + std::to_string(pid));
    if (!parseStat(buf, st))
        return Error::osError("unreadable status of process " + std::to_string(pid));
    return st.ppid;
}

Pid LinuxProcessTable::ownPid() const { return static_cast<Pid>(::getpid()); }

// Reads /proc/self whatever proc root was given, so the answer concerns this very process. Any
// failure gives an empty string.
std::string LinuxProcessTable::ownExePath() const
{
    std::string host;
    const int dfd = ::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return {};
    const int err = readLinkAt(dfd, "exe", host);
    ::close(dfd);
    if (err)
        return {};
    return m_paths.fromHost(host).value_or(std::string());
}

// 0 stands for a count the system could not supply, so callers must not divide by it unchecked.
unsigned LinuxProcessTable::logicalCpuCount() const
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 0u;
}

// Returns a handle for processes outside the scope as well; it can wait and read, while changes
// fail with the refusal text chosen here. Process number 0 is rejected before any system call.
Result<std::unique_ptr<ProcessHandle>> LinuxProcessTable::open(Pid pid)
{
    if (pid == 0)
        return Error::invalidArgument("process id 0");
    const int fd = pidfdOpen(pid);
    if (fd < 0) {
        if (errno == ESRCH)
            return Error::notFound("process " + std::to_string(pid) + " does not exist", ESRCH);
        return Error::fromErrno(errno, "open process " + std::to_string(pid));
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Decide the scope now: the pidfd already pins the process, and the check below that it
    // is still alive makes sure the executable read belongs to it.
    bool inScope = false;
    std::string refusal;
    if (!m_scope.allowsAnything()) {
        refusal = "access denied: processes are never changed in host mode";
    } else {
        // The order matters: the executable is read by number first, and signal 0 then shows that
        // the pinned process still held that number. Checked the other way round, the process
        // could end in between and the path could be a successor's.
        inScope = exeInScope(m_proc, pid, m_scope) && pidfdSendSignal(fd, 0) == 0;
        if (!inScope)
            refusal = "access denied: the process lies outside the simulated machine";
    }
    // The start time read now belongs to the pinned process if it is still alive afterwards.
    std::optional<double> created;
    {
        std::string buf;
        StatFields st;
        const std::string stat = m_proc + "/" + std::to_string(pid);
        const int pfd = ::open(stat.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (pfd >= 0) {
            // The start time is kept only if the boot time is known and the pinned process answers
            // signal 0 after the read; otherwise `created` stays empty.
            if (readAt(pfd, "stat", buf) == 0 && parseStat(buf, st) && m_bootTime > 0 && pidfdSendSignal(fd, 0) == 0)
                created = m_bootTime + static_cast<double>(st.starttime) / static_cast<double>(m_ticks);
            ::close(pfd);
        }
    }
    // From here on the handle owns the pidfd and closes it.
    return std::unique_ptr<ProcessHandle>(
        std::make_unique<LinuxProcessHandle>(pid, fd, inScope, m_proc, std::move(refusal), created));
}

bool LinuxProcessTable::emptyWorkingSet(Pid pid)
{
    // No unprivileged Linux counterpart exists; inside the scope the request is accepted
    // as done, elsewhere it is refused.
    if (!m_scope.allowsAnything() || pid == 0)
        return false;
    // The pidfd serves only to confirm that the process whose executable is checked is still
    // alive; no memory is touched.
    const int fd = pidfdOpen(pid);
    if (fd < 0)
        return false;
    const bool ok = exeInScope(m_proc, pid, m_scope) && pidfdSendSignal(fd, 0) == 0;
    ::close(fd);
    return ok;
}

// In host mode each pid counts as belonging, without a check that it exists. Inside a scope the
// executable decides, and an unreadable one means no.
bool LinuxProcessTable::belongsToMachine(Pid pid) const
{
    return !m_scope.allowsAnything() || exeInScope(m_proc, pid, m_scope);
}

Result<std::string> LinuxProcessTable::processName(Pid pid) const
{
    // The same rule as the snapshot's: the executable's name, else the first argument's,
    // else the short command name.
    const std::string what = "process " + std::to_string(pid);
    const int pfd = ::open((m_proc + "/" + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return Error::fromErrno(errno, what);
    std::string buf;
    StatFields st;
    int err = readAt(pfd, "stat", buf);
    if (err || !parseStat(buf, st) || (st.flags & kKernelThreadFlag) || st.state == 'Z' || st.state == 'X') {
        ::close(pfd);
        // Real read errors are passed on with their own code; an ended process, a kernel thread or
        // a status that does not parse is reported as not found.
        if (err && err != ENOENT && err != ESRCH)
            return Error::fromErrno(err, what);
        return Error::notFound(what + " has ended", ESRCH);  // kernel threads are never listed
    }
    std::string exeHost;
    err = readLinkAt(pfd, "exe", exeHost);
    std::string name;
    if (err == 0 && !exeHost.empty()) {
        name = baseName(exeHost);
    } else if (err == ESRCH) {
        ::close(pfd);
        return Error::notFound(what + " has ended", err);
    } else {
        const int cmdErr = readAt(pfd, "cmdline", buf);
        // Arguments are separated by null bytes, so building the string from c_str() stops after
        // the first one.
        const std::string first = cmdErr == 0 ? std::string(buf.c_str()) : std::string();
        name = first.empty() ? st.comm : baseName(first);
    }
    ::close(pfd);
    return name;
}

}  // namespace zaruza::platform
