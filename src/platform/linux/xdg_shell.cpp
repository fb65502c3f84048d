/*
 * Opens a URI by running an installed desktop tool as a child process and polling it until it
 * exits or the wait runs out. The URI is checked before any tool is looked up, and a tool that
 * cannot be started ends the call with the spawn error. The mutex guards only the stored id;
 * opening a URI does not touch it.
 */
#include "platform/linux/xdg_shell.h"

#include "platform/linux/detached_child.h"

#include <cerrno>
#include <sys/wait.h>
#include <thread>

namespace zaruza::platform {

XdgShell::XdgShell(std::vector<std::string> searchDirs, std::chrono::milliseconds reportWait)
    : m_searchDirs(std::move(searchDirs)), m_wait(reportWait)
{
}

void XdgShell::setAppUserModelId(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_id = id;
}

std::string XdgShell::appUserModelId() const
{
    std::lock_guard lock(m_mutex);
    return m_id;
}

Status XdgShell::openUri(const std::string& uri)
{
    if (auto s = checkUri(uri); !s.ok())
        return s;
    SpawnRequest request;
    request.quiet = true;
    std::string tool = "xdg-open";
    request.hostProgram = findExecutable("xdg-open", m_searchDirs);
    if (!request.hostProgram.empty()) {
        request.argv = {"xdg-open", uri};
    } else {
        tool = "gio";
        request.hostProgram = findExecutable("gio", m_searchDirs);
        if (request.hostProgram.empty())
            return Error::unavailable("no program to open addresses is installed (xdg-open or gio)");
        request.argv = {"gio", "open", uri};
    }
    auto pid = spawnChild(request);
    if (!pid.ok())
        return pid.error();

    const auto deadline = std::chrono::steady_clock::now() + m_wait;
    while (true) {
        // WNOHANG makes each check return at once, so the deadline stays in force while the tool
        // is still running.
        int status = 0;
        const pid_t done = ::waitpid(*pid, &status, WNOHANG);
        if (done == *pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return okStatus();
            // A tool killed by a signal has no exit code, so it gets the shell's form: SIGTERM
            // (15) is reported as 143.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return Error::osError(tool + " could not open " + uri + " (exit code " + std::to_string(code) + ")", code);
        }
        // An interrupted wait is no failure; the loop goes on to the deadline check and polls
        // again.
        if (done < 0 && errno != EINTR)
            return Error::fromErrno(errno, tool);
        if (std::chrono::steady_clock::now() >= deadline) {
            // The child has not been waited for yet; without this handover it would stay a zombie
            // after it exits.
            reapInBackground(*pid);
            return okStatus();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace zaruza::platform
