/*
 * Runs one program to its end and returns its output and exit code, within an optional time limit,
 * cancel flag and output cap. run() checks the request, finds the program, prepares pipes,
 * signals, arguments and environment, and spawns the child. A single poll loop then reads both
 * pipes and watches for the exit, so neither pipe can fill up and block the child while the other
 * is read. The loop ends normally only once the child is reaped and both pipes are closed;
 * otherwise the process group is killed before an error is returned.
 */
#include "platform/linux/posix_command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

extern char** environ;

namespace zaruza::platform {

namespace {

// Owns one descriptor, with -1 meaning none. Copying is deleted because two owners would close the
// same number twice; reset() may be called early and repeatedly.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Whole seconds are shortened, so 2000 gives "2 s" while 1500 stays "1500 ms".
std::string secondsText(std::chrono::milliseconds ms)
{
    const auto count = ms.count();
    if (count % 1000 == 0)
        return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

}  // namespace

PosixCommandRunner::PosixCommandRunner(Options options) : m_options(std::move(options)) {}

std::vector<std::string> PosixCommandRunner::splitSearchPath(const std::string& pathVariable)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // Each pass takes the text up to the next colon or the end. "/usr/bin::bin:/opt" yields
    // "/usr/bin" and "/opt": the empty and relative entries are dropped.
    while (start <= pathVariable.size()) {
        auto end = pathVariable.find(':', start);
        if (end == std::string::npos)
            end = pathVariable.size();
        std::string dir = pathVariable.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/')  // empty or relative entries mean the current folder
            out.push_back(std::move(dir));
        start = end + 1;
    }
    return out;
}

// The first match in folder order wins. Entries are checked for being absolute again, since the
// options need not come from splitSearchPath(). The regular-file test matters because a folder can
// also pass the X_OK check.
std::optional<std::string> PosixCommandRunner::locate(const std::string& program) const
{
    for (const auto& dir : m_options.searchPath) {
        if (dir.empty() || dir[0] != '/')
            continue;
        std::string candidate = dir.back() == '/' ? dir + program : dir + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

Result<CommandRun> PosixCommandRunner::run(const CommandSpec& spec)
{
    if (auto s = refuseNul({spec.program}); !s.ok())
        return s.error();
    if (auto s = refuseNul(spec.args); !s.ok())
        return s.error();
    if (m_options.refuseAll)
        return Error::accessDenied("access denied: system tools are not run in host mode (" + spec.program + ")",
                                   EACCES);
    // The name is appended to each search folder, so a separator or a dot name could lead out of
    // that folder.
    if (spec.program.empty() || spec.program.find_first_of("/\\") != std::string::npos || spec.program == "."
        || spec.program == "..")
        return Error::invalidArgument("not a program name: " + spec.program);
    const auto path = locate(spec.program);
    if (!path)
        return Error::notFound("the program " + spec.program + " was not found", ENOENT);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the child; the copies that dup2 makes at 1
    // and 2 lack the flag and survive.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return Error::fromErrno(errno, "create a pipe for " + spec.program);
    Fd outRead(outPipe[0]), outWrite(outPipe[1]);
    Fd errRead, errWrite;
    // With stderr discarded, errRead stays at -1, which the loop below treats as a stream already
    // finished.
    if (!spec.discardStderr) {
        if (::pipe2(errPipe, O_CLOEXEC) != 0)
            return Error::fromErrno(errno, "create a pipe for " + spec.program);
        errRead.fd = errPipe[0];
        errWrite.fd = errPipe[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    if (spec.discardStderr)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so the child would inherit them unless they are
    // reset here.
    for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    defaults = childSignalDefaults(defaults, m_options.keptIgnored);
    // A blocked-signal mask also survives exec, so the child is given an empty one.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 makes the child leader of a new group whose id is its own pid; the kill(-pid) calls
    // below depend on that.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvStore;
    argvStore.reserve(spec.args.size() + 1);
    argvStore.push_back(spec.program);
    argvStore.insert(argvStore.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argvStore is complete, because growing the vector could move
    // the strings they point into.
    for (auto& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        // The name keeps its equals sign, so an override of "PATH=" does not also remove
        // "PATHEXT=".
        const auto name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(m_options.extraEnvironment.begin(), m_options.extraEnvironment.end(),
                                          [&](const std::string& x) { return x.compare(0, name.size(), name) == 0; });
        if (!replaced)
            envStore.push_back(std::move(entry));
    }
    envStore.insert(envStore.end(), m_options.extraEnvironment.begin(), m_options.extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawnErr = ::posix_spawn(&pid, path->c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its write ends, or its reads would never reach end of file after the
    // child exits.
    outWrite.reset();
    errWrite.reset();
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawnErr != 0)
        return Error::fromErrno(spawnErr, "start " + spec.program);

    // A pidfd becomes readable when the child exits, so poll can wait for it beside the pipes. If
    // it cannot be opened, the loop falls back to waitpid at intervals of at most 20 ms.
    Fd childFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    using clock = std::chrono::steady_clock;
    const auto deadline = spec.timeout ? std::optional(clock::now() + *spec.timeout) : std::nullopt;
    CommandRun run;
    bool exited = false;
    bool timedOut = false;
    bool cancelled = false;
    bool tooLarge = false;
    int status = 0;
    char buf[65536];
    for (;;) {
        if (!exited && childFd.fd < 0) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                exited = true;
        }
        // Both conditions are needed: a child can exit with output still unread, or close its
        // output and keep running.
        if (exited && outRead.fd < 0 && errRead.fd < 0)
            break;
        if (spec.cancel && spec.cancel->load()) {
            // Setting timedOut as well makes the clean-up below kill the group even if the child
            // itself has already exited.
            timedOut = cancelled = true;
            break;
        }
        int timeoutMs = -1;
        if (deadline) {
            // Rounded up: a run is ended only once its deadline has passed, never in the last
            // fraction of a millisecond before it.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            timeoutMs = static_cast<int>(std::min<long long>(left, INT_MAX));
        }
        // The shortest wait applies: with 3000 ms left and no pidfd this becomes 20, and with only
        // a cancel flag it is 50.
        if (childFd.fd < 0 && !exited)
            timeoutMs = timeoutMs < 0 ? 20 : std::min(timeoutMs, 20);
        if (spec.cancel)  // look at the flag a few times a second
            timeoutMs = timeoutMs < 0 ? 50 : std::min(timeoutMs, 50);
        struct pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, childIdx = -1;
        if (outRead.fd >= 0) {
            outIdx = n;
            fds[n++] = {outRead.fd, POLLIN, 0};
        }
        if (errRead.fd >= 0) {
            errIdx = n;
            fds[n++] = {errRead.fd, POLLIN, 0};
        }
        if (!exited && childFd.fd >= 0) {
            childIdx = n;
            fds[n++] = {childFd.fd, POLLIN, 0};
        }
        const int r = ::poll(fds, static_cast<nfds_t>(n), timeoutMs);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;  // treated as a time-out below: the child is ended and reaped
        }
        // Does at most one read per stream and round. A hang-up counts as ready because a closed
        // pipe may report only that, and the read returning 0 is what closes our end.
        auto drain = [&](int idx, Fd& fd, std::string& into) {
            if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR)))
                return;
            // Never more than one byte past the cap is asked for, so memory stays bounded.
            const std::size_t room = spec.maxOutputBytes - std::min(spec.maxOutputBytes, into.size()) + 1;
            // With a cap of 100 and 60 bytes held, at most 41 are requested: reaching 100 is
            // accepted, 101 sets tooLarge. Each stream is measured separately.
            const ssize_t got = ::read(fd.fd, buf, std::min(sizeof buf, room));
            if (got > 0) {
                into.append(buf, static_cast<std::size_t>(got));
                if (into.size() > spec.maxOutputBytes)
                    tooLarge = true;
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                fd.reset();
            }
        };
        drain(outIdx, outRead, run.out);
        drain(errIdx, errRead, run.err);
        if (tooLarge)
            break;
        if (childIdx >= 0 && (fds[childIdx].revents & POLLIN)) {
            // The pidfd has already signalled the exit, so this wait does not block.
            if (::waitpid(pid, &status, 0) == pid)
                exited = true;
        }
    }

    if (!exited) {
        // Ended at the deadline, on request or for its output: the whole group goes, then
        // the child is reaped.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        // Retried when a signal interrupts it, so the killed child does not remain a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!tooLarge)
            timedOut = true;
    } else if (timedOut || tooLarge) {
        ::kill(-pid, SIGKILL);  // a left-over process of the group still held the pipes
    }
    if (tooLarge)
        return outputTooLargeError(spec.program, spec.maxOutputBytes);
    // Tested before timedOut, because a cancelled run has both flags set.
    if (cancelled)
        return Error::timedOut(spec.program + " was cancelled and ended");
    if (timedOut) {
        const std::string limit = spec.timeout ? secondsText(*spec.timeout) : std::string("the time limit");
        return Error::timedOut(spec.program + " did not finish within " + limit + " and was ended");
    }
    // Death by a signal is reported the way shells do it: signal 9 gives 137.
    if (WIFEXITED(status))
        run.exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        run.exitCode = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return run;
}

}  // namespace zaruza::platform
