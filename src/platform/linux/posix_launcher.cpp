/*
 * Starts a program without waiting for it to finish. The requested program is resolved to a host
 * file by one of two routes, a search through m_searchDirs for a bare name or a mapping through
 * m_drives for a full path. The working folder is then mapped and checked, and the result goes to
 * spawnChild().
 */
#include "platform/linux/posix_launcher.h"

#include "platform/linux/detached_child.h"
#include "platform/winpath.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zaruza::platform {

PosixLauncher::PosixLauncher(PathMap drives, std::vector<std::string> searchDirs, std::optional<ActScope> confinedTo)
    : m_drives(std::move(drives)), m_searchDirs(std::move(searchDirs)), m_confinedTo(std::move(confinedTo))
{
}

Result<std::uint32_t> PosixLauncher::startDetached(const LaunchSpec& spec)
{
    if (auto s = refuseNul({spec.program, spec.workingDirectory}); !s.ok())
        return s.error();
    if (auto s = refuseNul(spec.argv); !s.ok())
        return s.error();
    if (spec.program.empty())
        return Error::invalidArgument("no program to start");

    std::string hostProgram;
    // A slash, backslash or colon makes it a path, so "tool.exe" is searched for while
    // "C:tool.exe" is not.
    const bool bareName = spec.program.find_first_of("\\/:") == std::string::npos;
    if (bareName) {
        if (!spec.searchPath)
            return Error::invalidArgument("the program path is not absolute: " + spec.program);
        hostProgram = findExecutable(spec.program, m_searchDirs);
        if (hostProgram.empty())
            return Error::notFound(spec.program + " was not found on the program search path", 2);
    } else {
        // A path with an empty drive part is refused even if it is rooted.
        if (!winpath::isRooted(spec.program) || winpath::splitDrive(spec.program).first.empty())
            return Error::invalidArgument("the program path is not absolute: " + spec.program);
        auto mapped = m_drives.toHost(spec.program);
        if (!mapped)
            return Error::notFound("the program does not exist: " + spec.program, 2);
        hostProgram = *mapped;
        struct stat st {};
        if (::stat(hostProgram.c_str(), &st) != 0)
            return Error::fromErrno(errno, "cannot start " + spec.program);
        // Checked before X_OK because folders commonly carry execute permission too and would pass
        // that test.
        if (!S_ISREG(st.st_mode))
            return Error::accessDenied("not a program: " + spec.program, 5);
        if (::access(hostProgram.c_str(), X_OK) != 0)
            return Error::accessDenied("the program may not be run: " + spec.program, 5);
        if (m_confinedTo) {
            // What runs is the file a link points to, and that is what the process table
            // would see as the new process's executable.
            std::error_code ec;
            // The error_code overload reports failure without throwing, and a path that cannot be
            // resolved is refused like one outside the scope.
            const auto real = std::filesystem::canonical(hostProgram, ec);
            if (ec || !m_confinedTo->allowsCanonicalPath(real.string()))
                return Error::accessDenied(
                    "access denied: the program lies outside the simulated machine: " + spec.program, 5);
        }
    }

    // Stays empty when no working folder was requested.
    std::string hostDir;
    if (!spec.workingDirectory.empty()) {
        auto mapped = m_drives.toHost(spec.workingDirectory);
        struct stat st {};
        if (!mapped || ::stat(mapped->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Error::notFound("the working folder does not exist: " + spec.workingDirectory, 267);
        hostDir = *mapped;
    }

    SpawnRequest request;
    request.hostProgram = hostProgram;
    // A given argv is used whole, including its first entry. Otherwise the child sees the program
    // as the caller wrote it, not the mapped host path.
    request.argv = spec.argv.empty() ? std::vector<std::string>{spec.program} : spec.argv;
    request.hostWorkingDirectory = hostDir;
    request.newSession = spec.newProcessGroup;
    auto pid = spawnChild(request);
    if (!pid.ok())
        return pid.error();
    // A finished child stays a zombie until its parent waits for it, and this method returns
    // without waiting.
    reapInBackground(*pid);
    return static_cast<std::uint32_t>(*pid);
}

}  // namespace zaruza::platform
