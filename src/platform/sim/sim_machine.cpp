/*
 * Decides which host folder may serve as the simulated machine, and lays out a new one. Both
 * static functions resolve the folder first and test the resolved path, then return it in the form
 * the constructor expects. checkRoot() changes nothing on disk and demands the marker file, which
 * initialise() writes as its last step.
 */
#include "platform/sim/sim_machine.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zaruza::platform {

namespace fs = std::filesystem;

Result<std::string> SimMachine::checkRoot(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return Error::invalidArgument("the simulated machine must be an absolute folder: \"" + folder + "\"");
    std::error_code ec;
    // Resolving links and ".." needs an existing path, and must come before the root test:
    // "/usr/.." passes the absolute path test above but resolves to "/".
    const fs::path resolved = fs::canonical(folder, ec);
    if (ec)
        return Error::fromErrno(ec.value(), "simulated machine " + folder);
    // With an error code passed, a failed lookup yields false, so a folder that can't be examined
    // is refused too.
    if (!fs::is_directory(resolved, ec))
        return Error::invalidArgument("the simulated machine is not a folder: " + folder);
    if (resolved == resolved.root_path())
        return Error::accessDenied("the root folder cannot be a simulated machine");
    if (!fs::is_regular_file(resolved / kMarker, ec))
        return Error::accessDenied(folder + " is not a simulated machine (it has no " + std::string(kMarker)
                                   + " file; tools/seed-sim-machine.sh makes one)");
    return resolved.string();
}

Result<std::string> SimMachine::initialise(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return Error::invalidArgument("the simulated machine must be an absolute folder: \"" + folder + "\"");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Error::fromErrno(ec.value(), "cannot create " + folder);
    const fs::path resolved = fs::canonical(folder, ec);
    if (ec)
        return Error::fromErrno(ec.value(), folder);
    // The folder had to exist before it could be resolved, but this test still precedes the
    // subfolders and marker, so "/" receives neither.
    if (resolved == resolved.root_path())
        return Error::accessDenied("the root folder cannot be a simulated machine");
    // Folders that already exist are no error, so running this again on a finished machine
    // succeeds.
    for (const char* sub : {"C", "bin", "logs"}) {
        fs::create_directories(resolved / sub, ec);
        if (ec)
            return Error::fromErrno(ec.value(), "cannot create " + (resolved / sub).string());
    }
    const fs::path marker = resolved / kMarker;
    // Opening with "w" would empty an existing marker, so it is left alone. checkRoot() looks only
    // for the file, not at its text.
    if (!fs::exists(marker, ec)) {
        FILE* f = std::fopen(marker.c_str(), "w");
        if (!f)
            return Error::fromErrno(errno, "cannot create " + marker.string());
        std::fputs("ZARUZA simulated machine\n", f);
        std::fclose(f);
    }
    return resolved.string();
}

std::string SimMachine::driveFolder(char letter) const
{
    // Folder names can be case-sensitive on the host and the layout has "C", so 'c' becomes 'c' -
    // 'a' + 'A' = 'C'. Other characters pass unchanged.
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    return m_root + "/" + std::string(1, letter);
}

}  // namespace zaruza::platform
