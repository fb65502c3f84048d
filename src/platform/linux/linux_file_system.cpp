#include "platform/linux/linux_file_system.h"

#include "platform/linux/fd_reader.h"
#include "platform/winpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace zaruza::platform {

namespace {

constexpr std::uint64_t kMaxReadBytes = 256ull * 1024 * 1024;

bool isMountRoot(const struct statx& sx)
{
    return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

bool statxAt(int dirfd, const char* name, int flags, struct statx& sx)
{
    return ::statx(dirfd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MODE | STATX_SIZE, &sx) == 0;
}

EntryType typeOf(const struct statx& sx)
{
    const auto mode = sx.stx_mode;
    if (S_ISLNK(mode))
        return EntryType::Symlink;
    if (S_ISDIR(mode))
        return isMountRoot(sx) ? EntryType::Junction : EntryType::Directory;
    if (S_ISREG(mode))
        return EntryType::File;
    return EntryType::Other;
}

bool readOnly(mode_t mode) { return S_ISREG(mode) && !(mode & S_IWUSR); }

std::string childPath(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// Finds `name` in `dir` ignoring letter case; the first such entry in listing order.
std::optional<std::string> findIgnoringCase(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return std::nullopt;
    std::optional<std::string> found;
    const std::string want = winpath::foldCase(name);
    while (dirent* e = ::readdir(d)) {
        if (winpath::foldCase(e->d_name) == want) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

LinuxFileSystem::LinuxFileSystem(PathMap paths, ActScope scope, std::function<std::string()> currentDirectory)
    : m_paths(std::move(paths)), m_scope(std::move(scope)), m_cwd(std::move(currentDirectory))
{
}

std::optional<std::string> LinuxFileSystem::resolve(const std::string& path) const
{
    if (path.empty())
        return std::nullopt;
    std::string windows = path;
    if (!winpath::isRooted(path) || winpath::splitDrive(path).first.empty()) {
        const std::string cwd = m_cwd ? m_cwd() : std::string();
        if (cwd.empty() && !winpath::isRooted(path))
            return std::nullopt;
        windows = winpath::absolute(path, cwd.empty() ? "C:\\" : cwd);
    }
    auto host = m_paths.toHost(windows);
    if (!host)
        return std::nullopt;
    struct stat st {};
    if (::lstat(host->c_str(), &st) == 0 || errno != ENOENT)
        return host;
    // Walk down from the drive folder, fixing the case of each missing component.
    const auto drive = winpath::splitDrive(winpath::normalize(windows)).first;
    const auto folder = m_paths.driveFolder(drive.empty() ? 'C' : drive[0]);
    if (!folder || host->size() < folder->size())
        return host;
    std::string current = *folder;
    std::string rest = host->substr(folder->size());
    std::size_t start = 0;
    while (start < rest.size()) {
        if (rest[start] == '/') {
            ++start;
            continue;
        }
        auto end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string comp = rest.substr(start, end - start);
        std::string next = childPath(current, comp);
        if (::lstat(next.c_str(), &st) != 0) {
            auto match = findIgnoringCase(current, comp);
            if (!match)
                return host;  // really missing: report the path as written
            next = childPath(current, *match);
        }
        current = std::move(next);
        start = end;
    }
    return current;
}

Error LinuxFileSystem::refusal(const std::string& path) const
{
    if (!m_scope.allowsAnything())
        return Error::accessDenied("access denied: files are never deleted in host mode (" + path + ")", EACCES);
    return Error::accessDenied("access denied: " + path + " lies outside the simulated machine", EACCES);
}

Result<std::vector<DirEntry>> LinuxFileSystem::list(const std::string& dir) const
{
    const auto host = resolve(dir);
    if (!host)
        return Error::notFound("the system cannot find the path specified: " + dir, ENOENT);
    DIR* d = ::opendir(host->c_str());
    if (!d)
        return Error::fromErrno(errno, dir);
    const int fd = ::dirfd(d);
    std::vector<DirEntry> out;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        DirEntry entry;
        entry.name = name;
        struct statx sx {};
        if (statxAt(fd, e->d_name, AT_SYMLINK_NOFOLLOW, sx)) {
            entry.type = typeOf(sx);
            entry.size = entry.type == EntryType::Directory || entry.type == EntryType::Junction ? 0 : sx.stx_size;
        }
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return out;
}

bool LinuxFileSystem::exists(const std::string& path) const
{
    const auto host = resolve(path);
    struct stat st {};
    return host && ::stat(host->c_str(), &st) == 0;
}

bool LinuxFileSystem::isFile(const std::string& path) const
{
    const auto host = resolve(path);
    struct stat st {};
    return host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LinuxFileSystem::isDirectory(const std::string& path) const
{
    const auto host = resolve(path);
    struct stat st {};
    return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LinuxFileSystem::isSymlink(const std::string& path) const
{
    const auto host = resolve(path);
    struct stat st {};
    return host && ::lstat(host->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool LinuxFileSystem::isJunction(const std::string& path) const
{
    const auto host = resolve(path);
    struct statx sx {};
    return host && statxAt(AT_FDCWD, host->c_str(), AT_SYMLINK_NOFOLLOW, sx) && typeOf(sx) == EntryType::Junction;
}

Result<std::uint64_t> LinuxFileSystem::fileSize(const std::string& path) const
{
    const auto host = resolve(path);
    if (!host)
        return Error::notFound("the system cannot find the path specified: " + path, ENOENT);
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0)
        return Error::fromErrno(errno, path);
    return static_cast<std::uint64_t>(st.st_size);
}

Status LinuxFileSystem::removeFile(const std::string& path)
{
    const auto host = resolve(path);
    if (!host)
        return Error::notFound("the system cannot find the path specified: " + path, ENOENT);
    struct stat st {};
    if (::lstat(host->c_str(), &st) != 0)
        return Error::fromErrno(errno, path);
    if (S_ISDIR(st.st_mode))
        return Error::accessDenied("access denied: " + path + " is a folder", EISDIR);
    if (!m_scope.allowsPath(*host))
        return refusal(path);
    if (readOnly(st.st_mode))
        return Error::accessDenied("access denied: " + path + " is read-only", EACCES);
    if (::unlink(host->c_str()) != 0)
        return Error::fromErrno(errno, path);
    return okStatus();
}

void LinuxFileSystem::removeTree(const std::string& path)
{
    const auto top = resolve(path);
    if (!top)
        return;
    struct statx sx {};
    if (!statxAt(AT_FDCWD, top->c_str(), AT_SYMLINK_NOFOLLOW, sx) || typeOf(sx) != EntryType::Directory)
        return;  // a link, a junction or a file at the top stays
    if (!m_scope.allowsPath(*top))
        return;

    // Bottom-up with an explicit stack: a folder is emptied, its sub-folders handled, and
    // then it is removed when it has become empty.
    struct Item {
        std::string path;
        bool expanded;
    };
    std::vector<Item> stack{{*top, false}};
    while (!stack.empty()) {
        Item item = stack.back();
        if (item.expanded) {
            stack.pop_back();
            if (m_scope.allowsPath(item.path))
                ::rmdir(item.path.c_str());  // fails, and is passed over, while anything is left
            continue;
        }
        stack.back().expanded = true;
        DIR* d = ::opendir(item.path.c_str());
        if (!d)
            continue;
        const int fd = ::dirfd(d);
        std::vector<std::string> subdirs;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            struct statx esx {};
            if (!statxAt(fd, e->d_name, AT_SYMLINK_NOFOLLOW, esx))
                continue;
            const EntryType type = typeOf(esx);
            const std::string child = childPath(item.path, name);
            if (type == EntryType::Directory) {
                subdirs.push_back(child);
            } else if (type == EntryType::Junction) {
                // Never entered; a mount point cannot be removed from here either.
            } else if (!readOnly(esx.stx_mode) && m_scope.allowsPath(child)) {
                ::unlinkat(fd, e->d_name, 0);  // links are removed themselves
            }
        }
        ::closedir(d);
        for (auto& s : subdirs)
            stack.push_back({std::move(s), false});
    }
}

Result<std::string> LinuxFileSystem::readFile(const std::string& path) const
{
    const auto host = resolve(path);
    if (!host)
        return Error::notFound("the system cannot find the path specified: " + path, ENOENT);
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Error::accessDenied("access denied: " + path + " is a folder", EISDIR);
    }
    std::string out;
    const int err = readToEnd(fd, out, {.maxBytes = kMaxReadBytes});
    ::close(fd);
    if (err == kReadTooLarge)
        return Error::osError("file too large to read: " + path, EFBIG);
    if (err != 0)
        return Error::fromErrno(err, path);
    return out;
}

std::string LinuxFileSystem::toHost(const std::string& path) const
{
    return resolve(path).value_or(std::string());
}

std::string LinuxFileSystem::fromHost(const std::string& hostPath) const
{
    return m_paths.fromHost(hostPath).value_or(std::string());
}

Result<std::string> LinuxFileSystem::resolvedPath(const std::string& path) const
{
    const auto host = resolve(path);
    if (!host)
        return Error::notFound("the system cannot find the path specified: " + path, ENOENT);
    char buffer[PATH_MAX];
    if (!::realpath(host->c_str(), buffer))
        return Error::fromErrno(errno, path);
    auto windows = m_paths.fromHost(buffer);
    if (!windows)
        return Error::notFound(path + " resolves to a host folder outside every drive", ENOENT);
    return *windows;
}

}  // namespace zaruza::platform
