#include "platform/sim/atomic_file.h"

#include "platform/linux/fd_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zaruza::platform {

namespace {

std::string tmpNameFor(const std::string& target)
{
    const std::string ext = ".json";
    if (target.size() > ext.size() && target.compare(target.size() - ext.size(), ext.size(), ext) == 0)
        return target.substr(0, target.size() - ext.size()) + ".tmp";
    return target + ".tmp";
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
    if (auto s = ensureParent(target); !s.ok())
        return s;
    const std::string tmp = tmpNameFor(target);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return Error::fromErrno(errno, "cannot write " + tmp);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return Error::fromErrno(err, "cannot write " + tmp);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return Error::fromErrno(err, "cannot write " + tmp);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return Error::fromErrno(err, "cannot replace " + target);
    }
    // Make the rename itself durable.
    const auto parent = std::filesystem::path(target).parent_path();
    const int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return okStatus();
}

Status appendLine(const std::string& file, const std::string& line)
{
    if (auto s = ensureParent(file); !s.ok())
        return s;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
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
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, file);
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
