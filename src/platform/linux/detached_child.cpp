/*
 * Starts programs by absolute path with posix_spawn and collects their exit status later, so the
 * caller need not wait. A bare name is first turned into a path by findExecutable, over folders
 * such as absoluteSearchDirs returns. A pid from spawnChild still has to be waited for: handing it
 * to reapInBackground does that, and nobody else may then wait for the same pid.
 */
#include "platform/linux/detached_child.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zaruza::platform {

Result<pid_t> spawnChild(const SpawnRequest& request)
{
    if (request.hostProgram.empty() || request.hostProgram[0] != '/')
        return Error::invalidArgument("the program path is not absolute");
    // posix_spawn wants writable char pointers, so the arguments are copied; `args` must stay
    // alive and unchanged until the spawn call, since `argv` points into its strings.
    std::vector<std::string> args = request.argv.empty() ? std::vector<std::string>{request.hostProgram} : request.argv;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The child carries these actions out in the order they are added: 1 has to be open before 2
    // is copied from it, and the null device is in place before everything from 3 up is closed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!request.hostWorkingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.hostWorkingDirectory.c_str());

    // A blocked-signal mask survives exec, so without the empty mask a signal blocked in the
    // calling thread would stay blocked in the new program.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.newSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The system does not let the handling of these two be changed, so they stay out of the set to
    // reset.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    const sigset_t defaults = childSignalDefaults(all, request.keptIgnored);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, request.hostProgram.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return Error::fromErrno(rc, "cannot start " + request.hostProgram);
    return pid;
}

void reapInBackground(pid_t pid)
{
    // The thread owns its copy of the pid and is detached, so the caller returns at once; a wait
    // broken off by a signal is taken up again.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::vector<std::string> absoluteSearchDirs(const char* pathList)
{
    std::vector<std::string> dirs;
    if (!pathList)
        return dirs;
    std::string all(pathList);
    std::size_t start = 0;
    // "/bin::lib:/opt" gives "/bin" and "/opt". With `<=`, a trailing colon yields one last empty
    // entry, which is dropped like the others.
    while (start <= all.size()) {
        const auto colon = all.find(':', start);
        std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(dir);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return dirs;
}

// Each folder must be a non-empty string, because its last character is read to decide on the
// slash.
std::string findExecutable(const std::string& name, const std::vector<std::string>& dirs)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    for (const auto& dir : dirs) {
        const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
        struct stat st {};
        // Folders usually carry the execute bit too, so access alone would accept one; stat
        // follows links, so a link to a program counts.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace zaruza::platform
