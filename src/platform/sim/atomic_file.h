#pragma once

// Small file helpers for the simulated machine's state files.

#include "platform/result.h"

#include <string>
#include <sys/types.h>

namespace zaruza::platform {

// Writes `bytes` to a new file of its own beside the target ("<target minus .json>.tmp.<pid>.XXXXXX",
// created exclusively), checks every byte went out, flushes it to disk, renames it over the
// target in one step and flushes the folder; the folder is created when missing. A regular
// file replaced keeps its mode; a new one gets `mode` less the umask, and so does one that
// replaces a link at the target (the link itself goes; the file it names is left as it is).
// A failure leaves the previous target untouched and removes only this writer's temporary file, so
// any number of writers, in this process or others, can save the same target at once: the
// last complete write wins and a reader never meets a partial file. Writers that change
// what another saved (read, edit, write) must also agree on a lock (see FileLock), or one's
// change may replace the other's. A successful write also removes stale temporary files.
Status writeFileAtomically(const std::string& target, const std::string& bytes, mode_t mode = 0644);

// Removes the temporary files that writers of `target` left behind when they were killed
// midway: those not written to for over an hour. The pid in a name is not asked whether it
// runs: a writer in another pid namespace (a container sharing the folder) looks dead, and a
// reused pid makes a dead one look alive. A younger file is never touched.
void removeStaleTemporaries(const std::string& target);

// An exclusive advisory lock (flock) on a lock file, held until release() or destruction.
// The kernel drops it when the holding process dies, however it dies. The file is opened
// close-on-exec, so a program started meanwhile never inherits the lock and keeps it. Two
// FileLock objects exclude each other also within one process.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits until the lock on `lockFile` (created when missing) is free, then takes it.
    Status lock(const std::string& lockFile);
    // Takes the lock only when it is free: true when taken (or already held by this object),
    // false when another holder has it.
    Result<bool> tryLock(const std::string& lockFile);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    Result<bool> take(const std::string& lockFile, bool wait);

    int m_fd = -1;
};

// Appends one line (a line feed is added) with a single write, creating the file and its
// folder when needed; a link at the file's place is refused.
Status appendLine(const std::string& file, const std::string& line);

// The whole file, NotFound when it does not exist; refuses files over `maxBytes` and
// anything that is not a regular file.
Result<std::string> readWholeFile(const std::string& file, std::size_t maxBytes = 16 * 1024 * 1024);

}  // namespace zaruza::platform
