#include "platform/sim/atomic_file.h"

#include "platform/linux/fd_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaruza::platform {

namespace {

// "<target minus .json>.tmp." (or "<target>.tmp."): what every temporary file of `target`
// starts with. In the target's own folder, so the rename stays on one file system.
std::string tmpPrefixFor(const std::string& target)
{
    const std::string ext = ".json";
    if (target.size() > ext.size() && target.compare(target.size() - ext.size(), ext.size(), ext) == 0)
        return target.substr(0, target.size() - ext.size()) + ".tmp.";
    return target + ".tmp.";
}

// A temporary file's name is "<prefix><pid>.<six characters>": the pid only keeps the names
// of two writers apart, it says nothing of whether the writer still runs (a writer in another
// pid namespace shows a pid that means another process here, or none).
bool isTemporaryName(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || rest.size() - dot - 1 != 6 || dot > 9)
        return false;
    return std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dot),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Six bytes for a temporary file's name. They need only make a clash unlikely, not be secret:
// the exclusive create tries another name on a clash. So where getrandom is refused (ENOSYS on
// an old kernel, a sandbox's system-call filter) the clock, the pid and a counter stand in.
void nameBytes(unsigned char (&out)[6])
{
    if (::getrandom(out, sizeof out, 0) == static_cast<ssize_t>(sizeof out))
        return;
    static std::atomic<std::uint64_t> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
    x ^= static_cast<std::uint64_t>(::getpid()) << 40;
    x += counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15u;
    // splitmix64's finish, so that neighbouring inputs give unlike names
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    for (unsigned char& byte : out) {
        byte = static_cast<unsigned char>(x);
        x >>= 8;
    }
}

// Creates this writer's temporary file for `target` exclusively (never through a link planted
// in its place) with `mode`, which the umask narrows as it does for any new file; `path` gets
// its name.
int createTemporary(const std::string& target, mode_t mode, std::string& path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string stem = tmpPrefixFor(target) + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        nameBytes(random);
        path = stem;
        for (unsigned char r : random)
            path += kLetters[r % (sizeof kLetters - 1)];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

constexpr std::time_t kAbandonedAfterSeconds = 3600;

void syncFolderOf(const std::string& file)
{
    const auto parent = std::filesystem::path(file).parent_path();
    const int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

Status ensureParent(const std::string& file)
{
    const auto parent = std::filesystem::path(file).parent_path();
    if (parent.empty())
        return okStatus();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec)
        return Error::fromErrno(ec.value(), "cannot create folder " + parent.string());
    return okStatus();
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Status writeFileAtomically(const std::string& target, const std::string& bytes, mode_t mode)
{
    if (auto s = refuseNul({target}); !s.ok())
        return s;
    if (auto s = ensureParent(target); !s.ok())
        return s;
    // A regular file replaced keeps the mode it had; a new one gets `mode` less the umask, and
    // so does one that replaces a link: the link is not followed, since the file it names is
    // not the one written and its mode (a setuid bit, a world-writable file) is not ours.
    struct stat existing {};
    const bool replacing = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    std::string tmp;
    const int fd = createTemporary(target, replacing ? existing.st_mode & 07777 : mode, tmp);
    if (fd < 0)
        return Error::fromErrno(errno, "cannot write " + tmpPrefixFor(target) + "*");
    auto fail = [&](int err, const std::string& what) {
        ::unlink(tmp.c_str());
        return Error::fromErrno(err, what);
    };
    // The umask already narrowed the mode of the new file, and may have narrowed the one kept.
    if ((replacing && ::fchmod(fd, existing.st_mode & 07777) != 0) || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err, "cannot write " + tmp);
    }
    if (::close(fd) != 0)
        return fail(errno, "cannot write " + tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        return fail(errno, "cannot replace " + target);
    syncFolderOf(target);  // makes the rename itself durable
    removeStaleTemporaries(target);
    return okStatus();
}

void removeStaleTemporaries(const std::string& target)
{
    // Judged by age alone: a writer may run where its pid means nothing here, and a write
    // in progress keeps its file young.
    const std::string prefix = std::filesystem::path(tmpPrefixFor(target)).filename().string();
    const auto folder = std::filesystem::path(target).parent_path();
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        struct stat st {};
        if (!isTemporaryName(entry.path().filename().string(), prefix) || ::lstat(entry.path().c_str(), &st) != 0
            || !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtime > kAbandonedAfterSeconds)
            ::unlink(entry.path().c_str());
    }
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

Status FileLock::lock(const std::string& lockFile)
{
    auto taken = take(lockFile, true);
    return taken.ok() ? okStatus() : Status(taken.error());
}

Result<bool> FileLock::tryLock(const std::string& lockFile) { return take(lockFile, false); }

Result<bool> FileLock::take(const std::string& lockFile, bool wait)
{
    if (m_fd >= 0)
        return true;
    if (auto s = refuseNul({lockFile}); !s.ok())
        return s.error();
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int openError = errno;
    // flock needs no write access: a copy that may only read the file (another user's, or in a
    // read-only folder) still locks it, and so still sees a lock held elsewhere. When that
    // fails too (most often: there is no file, and the folder refused to make one), the
    // first refusal is the reason.
    if (fd < 0 && (openError == EACCES || openError == EPERM || openError == EROFS))
        fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(openError, "cannot open lock file " + lockFile);
    while (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return false;
        return Error::fromErrno(err, "cannot lock " + lockFile);
    }
    m_fd = fd;
    return true;
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing the only descriptor drops the lock
    m_fd = -1;
}

Status appendLine(const std::string& file, const std::string& line)
{
    if (auto s = refuseNul({file, line}); !s.ok())
        return s;
    if (auto s = ensureParent(file); !s.ok())
        return s;
    // Never through a link planted at the log: it would make the append write elsewhere.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return Error::fromErrno(errno, "cannot write " + file);
    const bool ok = writeAll(fd, line + "\n");
    const int err = errno;
    ::close(fd);
    if (!ok)
        return Error::fromErrno(err, "cannot write " + file);
    return okStatus();
}

Result<std::string> readWholeFile(const std::string& file, std::size_t maxBytes)
{
    if (auto s = refuseNul({file}); !s.ok())
        return s.error();
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open; only a regular
    // file is read (a link to /dev/zero would never end).
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, file);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::osError(file + " is not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Error::osError(file + " is too large");
    }
    std::string out;
    const int err = readToEnd(fd, out, {.maxBytes = maxBytes});
    ::close(fd);
    if (err == kReadTooLarge)
        return Error::osError(file + " is too large");
    if (err != 0)
        return Error::fromErrno(err, file);
    return out;
}

}  // namespace zaruza::platform
