#include "platform/linux/linux_file_system.h"

#include "platform/linux/fd_reader.h"
#include "platform/linux/folder_queries.h"
#include "platform/winpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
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
    return ::statx(dirfd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_INO, &sx)
        == 0;
}

FileId idOf(const struct statx& sx) { return {(std::uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor, sx.stx_ino}; }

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

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Opens `folder` (the root itself or a resolved folder below it) by walking down from the
// root one name at a time without following links, so a folder swapped for a link after
// the scope check is never entered. The descriptor only serves as the base of *at calls.
// -1 with errno set when a step fails.
int openFolderFromRoot(const std::string& root, const std::string& folder)
{
    if (root.empty() || folder.compare(0, root.size(), root) != 0
        || (folder.size() > root.size() && folder[root.size()] != '/')) {
        errno = EACCES;
        return -1;
    }
    int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    std::size_t start = root.size();
    while (fd >= 0 && start < folder.size()) {
        if (folder[start] == '/') {
            ++start;
            continue;
        }
        auto end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        const std::string name = folder.substr(start, end - start);
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(fd);
        errno = err;
        fd = next;
        start = end;
    }
    return fd;
}

// A folder entry opened for listing, never through a link; only a plain folder of the same
// file system (not a mount point, which stands for a junction) is accepted, and its id given
// in `id`. -1 otherwise.
int openPlainFolderFd(int dirfd, const char* name, FileId& id)
{
    Fd fd(::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok())
        return -1;
    struct statx sx {};
    if (!statxAt(fd.get(), "", AT_EMPTY_PATH, sx) || typeOf(sx) != EntryType::Directory)
        return -1;
    id = idOf(sx);
    return fd.release();
}

// The dirent type a mode stands for.
unsigned char direntType(mode_t mode)
{
    if (S_ISDIR(mode))
        return DT_DIR;
    if (S_ISREG(mode))
        return DT_REG;
    if (S_ISLNK(mode))
        return DT_LNK;
    return DT_UNKNOWN;
}

}  // namespace

LinuxFileSystem::LinuxFileSystem(PathMap paths, ActScope scope, std::function<std::string()> currentDirectory)
    : m_paths(std::move(paths)), m_scope(std::move(scope)), m_cwd(std::move(currentDirectory)),
      m_letterCase(std::make_shared<LetterCaseLookup>())
{
}

int LinuxFileSystem::openWalkedFolder(int dirfd, const char* name, FileId& id) const
{
    const int fd = openPlainFolderFd(dirfd, name, id);
    if (fd >= 0)
        id = walkIdentity(id);
    return fd;
}

std::optional<std::string> LinuxFileSystem::resolve(const std::string& path) const
{
    if (path.empty() || !refuseNul({path}).ok())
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
    // Walk down from the drive folder, fixing the case of each missing component; a path
    // that is really missing is reported as written.
    const auto drive = winpath::splitDrive(winpath::normalize(windows)).first;
    const auto folder = m_paths.driveFolder(drive.empty() ? 'C' : drive[0]);
    if (!folder || host->size() < folder->size())
        return host;
    return m_letterCase->resolve(*folder, std::string_view(*host).substr(folder->size())).value_or(*host);
}

Error LinuxFileSystem::refusal(const std::string& path) const
{
    if (!m_scope.allowsAnything())
        return Error::accessDenied("access denied: files are never deleted in host mode (" + path + ")", EACCES);
    return Error::accessDenied("access denied: " + path + " lies outside the simulated machine", EACCES);
}

Result<std::vector<DirEntry>> LinuxFileSystem::list(const std::string& dir) const
{
    if (auto s = refuseNul({dir}); !s.ok())
        return s.error();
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
        if (!winpath::isComponent(name))
            continue;
        DirEntry entry;
        entry.name = name;
        struct statx sx {};
        if (statxAt(fd, e->d_name, AT_SYMLINK_NOFOLLOW, sx)) {
            entry.type = typeOf(sx);
            entry.size = entry.type == EntryType::Directory || entry.type == EntryType::Junction ? 0 : sx.stx_size;
            entry.id = idOf(sx);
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
    if (auto s = refuseNul({path}); !s.ok())
        return s.error();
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
    if (auto s = refuseNul({path}); !s.ok())
        return s;
    const auto host = resolve(path);
    if (!host)
        return Error::notFound("the system cannot find the path specified: " + path, ENOENT);
    struct stat st {};
    if (::lstat(host->c_str(), &st) != 0)
        return Error::fromErrno(errno, path);
    if (S_ISDIR(st.st_mode))
        return Error::accessDenied("access denied: " + path + " is a folder", EISDIR);
    const auto placed = m_scope.place(*host);
    if (!placed)
        return refusal(path);
    if (readOnly(st.st_mode))
        return Error::accessDenied("access denied: " + path + " is read-only", EACCES);

    // From here on nothing is looked up by path again: the checked folder is reached from
    // the root without following links, and the file is judged and removed relative to it.
    const Fd dir(openFolderFromRoot(m_scope.root(), placed->folder));
    if (!dir.ok())
        return errno == ELOOP || errno == ENOTDIR || errno == EACCES ? refusal(path) : Error::fromErrno(errno, path);
    const char* name = placed->name.c_str();
    if (::fstatat(dir.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Error::fromErrno(errno, path);
    if (S_ISDIR(st.st_mode))
        return Error::accessDenied("access denied: " + path + " is a folder", EISDIR);
    if (readOnly(st.st_mode))
        return Error::accessDenied("access denied: " + path + " is read-only", EACCES);
    if (::unlinkat(dir.get(), name, 0) != 0)  // refuses a folder put there meanwhile
        return Error::fromErrno(errno, path);
    return okStatus();
}

void LinuxFileSystem::removeTree(const std::string& path) { (void)removeTreeCounted(path, nullptr); }

TreeRemoval LinuxFileSystem::removeTreeCounted(const std::string& path, const std::atomic<bool>* stop)
{
    TreeRemoval out;
    if (!refuseNul({path}).ok())
        return out;
    const auto top = resolve(path);
    if (!top)
        return out;
    const auto placed = m_scope.place(*top);
    if (!placed)
        return out;
    const Fd parent(openFolderFromRoot(m_scope.root(), placed->folder));
    if (!parent.ok())
        return out;
    // A link, a junction or a file at the top stays.
    FileId topId;
    const int topFd = openWalkedFolder(parent.get(), placed->name.c_str(), topId);
    if (topFd < 0)
        return out;

    // Bottom-up by descriptors: each folder is opened relative to its parent's descriptor
    // without following links, its entries are removed relative to its own descriptor, and it
    // is removed from its parent once emptied. A folder exchanged for a link meanwhile is
    // therefore never entered, and nothing outside the tree can be reached. What is counted
    // is what went, one query per entry that is not a folder (its mode and size).
    struct Frame {
        Fd fd;
        FileId id;
        std::string name;  // in the folder of the frame below
        FolderListing listing;
        std::size_t next = 0;
        std::unique_ptr<QueryWorker::Job> job;  // declared after what it reads

        Frame(int folder, FileId folderId, std::string folderName)
            : fd(folder), id(folderId), name(std::move(folderName))
        {
        }
        bool query(std::size_t i, EntryState& out)
        {
            return job ? job->get(i, out) : queryEntry(fd.get(), listing.name(i), out);
        }
    };
    std::deque<Frame> stack;  // a deque keeps each frame in place while the worker reads it
    std::optional<QueryWorker> worker;  // started once a folder holds enough to query
    // Reads the new top frame's listing and hands its queries to the worker; false when the
    // folder cannot be listed.
    auto start = [&]() {
        Frame& frame = stack.back();
        if (!frame.listing.read(frame.fd.get()))
            return false;
        const auto queries = std::count_if(frame.listing.items.begin(), frame.listing.items.end(),
                                           [](const FolderListing::Item& item) { return item.type != DT_DIR; });
        if (worker || static_cast<std::size_t>(queries) >= QueryWorker::kWorthIt) {
            if (!worker)
                worker.emplace();
            frame.job = std::make_unique<QueryWorker::Job>(frame.fd.get(), frame.listing);
            worker->workOn(frame.job.get());
        }
        return true;
    };
    // Drops the top frame once the worker has let go of it, and sends the worker back to the
    // folder below.
    auto finish = [&]() {
        if (worker && stack.back().job)
            worker->release(stack.back().job.get());
        stack.pop_back();
        if (worker && !stack.empty())
            worker->workOn(stack.back().job.get());
    };
    stack.emplace_back(topFd, topId, placed->name);
    if (!start()) {
        finish();
        return out;
    }
    TreeCounts counted;
    while (!stack.empty()) {
        if (stop && stop->load())
            break;
        Frame& frame = stack.back();
        if (frame.next == frame.listing.items.size()) {
            const std::string name = std::move(frame.name);
            finish();
            const int base = stack.empty() ? parent.get() : stack.back().fd.get();
            // Fails, and is passed over, while anything is left.
            if (::unlinkat(base, name.c_str(), AT_REMOVEDIR) == 0) {
                if (stack.empty())
                    out.gone = true;
                else
                    ++counted.folders;
            }
            continue;
        }
        const std::size_t at = frame.next++;
        const char* name = frame.listing.name(at);
        EntryState entry;
        bool folder = frame.listing.items[at].type == DT_DIR;
        if (!folder) {
            if (!frame.query(at, entry))
                continue;
            folder = S_ISDIR(entry.mode);  // the type was unknown, or a folder took the name since
        }
        if (folder) {
            FileId id;
            Fd sub(openWalkedFolder(frame.fd.get(), name, id));  // a junction is never entered
            if (!sub.ok())
                continue;
            // Only a folder the removal is inside already closes a loop. Any other may carry
            // the number of one removed before it: a file system hands a freed inode number
            // to the next file it makes.
            if (std::any_of(stack.begin(), stack.end(), [&](const Frame& f) { return f.id == id; }))
                continue;  // neither entered again nor removed
            stack.emplace_back(sub.release(), id, name);  // `frame` is not used past this point
            if (!start())
                finish();
            continue;
        }
        if (readOnly(entry.mode))
            continue;
        if (::unlinkat(frame.fd.get(), name, 0) == 0 && (S_ISREG(entry.mode) || S_ISLNK(entry.mode))) {
            ++counted.files;  // a link is removed itself, with its own size
            counted.bytes += entry.size;
        }
    }
    while (!stack.empty())
        finish();
    if (out.gone)
        out.removed = counted;
    return out;
}

TreeCounts LinuxFileSystem::measureTree(const std::string& dir, bool countLinks, const std::atomic<bool>* stop) const
{
    TreeCounts out;
    if (!refuseNul({dir}).ok())
        return out;
    const auto host = resolve(dir);
    if (!host)
        return out;
    // The start folder is taken as it resolves, links and junctions followed; below it the
    // walk goes by descriptors and never follows one. The listing's types spare a query for
    // every entry but regular files (their size) and folders (opened anyway).
    DIR* top = ::opendir(host->c_str());
    if (!top)
        return out;
    // The folders the walk is inside, each with its id: only one of them closes a loop (see
    // removeTreeCounted).
    struct Open {
        DIR* dir;
        FileId id;
    };
    struct statx sx {};
    std::vector<Open> stack{{top, statxAt(::dirfd(top), "", AT_EMPTY_PATH, sx) ? walkIdentity(idOf(sx)) : FileId{}}};
    while (!stack.empty()) {
        if (stop && stop->load())
            break;
        DIR* d = stack.back().dir;
        const dirent* e = ::readdir(d);
        if (!e) {
            ::closedir(d);
            stack.pop_back();
            continue;
        }
        if (!winpath::isComponent(e->d_name))
            continue;
        const int fd = ::dirfd(d);
        unsigned char type = e->d_type;
        bool queried = false;
        if (type == DT_UNKNOWN) {
            if (!statxAt(fd, e->d_name, AT_SYMLINK_NOFOLLOW, sx))
                continue;
            type = direntType(sx.stx_mode);
            queried = true;
        }
        if (type == DT_DIR) {
            ++out.folders;  // a junction too, which is never entered; nor is a folder the walk is inside
            FileId id;
            Fd sub(openWalkedFolder(fd, e->d_name, id));
            if (!sub.ok() || std::any_of(stack.begin(), stack.end(), [&](const Open& o) { return o.id == id; }))
                continue;
            if (DIR* opened = ::fdopendir(sub.get())) {
                sub.release();  // the DIR owns it now
                stack.push_back({opened, id});
            }
        } else if (type == DT_REG || (type == DT_LNK && countLinks)) {
            if (!queried && !statxAt(fd, e->d_name, AT_SYMLINK_NOFOLLOW, sx))
                continue;
            if (S_ISREG(sx.stx_mode) || (countLinks && S_ISLNK(sx.stx_mode))) {
                ++out.files;
                out.bytes += sx.stx_size;
            }
        }
    }
    for (const Open& o : stack)
        ::closedir(o.dir);
    return out;
}

Result<std::string> LinuxFileSystem::readFile(const std::string& path) const
{
    if (auto s = refuseNul({path}); !s.ok())
        return s.error();
    const auto host = resolve(path);
    if (!host)
        return Error::notFound("the system cannot find the path specified: " + path, ENOENT);
    // O_NONBLOCK keeps a named pipe in a file's place from holding the open until a writer
    // comes; only a regular file is then read.
    const int fd = ::open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Error::accessDenied("access denied: " + path + " is a folder", EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::accessDenied("access denied: " + path + " is not a regular file", EINVAL);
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

std::string LinuxFileSystem::toHost(const std::string& path) const { return resolve(path).value_or(std::string()); }

std::string LinuxFileSystem::fromHost(const std::string& hostPath) const
{
    if (!refuseNul({hostPath}).ok())
        return {};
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
