#pragma once

// File-system access in Windows path form.

#include "platform/result.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zaruza::platform {

enum class EntryType { File, Directory, Symlink, Junction, Other };

// Which file an entry is on its volume (device and inode; volume serial and file index on
// Windows): two names of one folder carry the same. Both zero when unknown.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool known() const { return volume != 0 || index != 0; }
    auto operator<=>(const FileId&) const = default;
};

struct DirEntry {
    std::string name;
    EntryType type = EntryType::Other;  // the entry's own type; links are not followed
    std::uint64_t size = 0;  // the entry's own size as the listing reports it
    FileId id;
};

// What a walk below a folder found, or removed.
struct TreeCounts {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;

    bool operator==(const TreeCounts&) const = default;
};

struct TreeRemoval {
    TreeCounts removed;  // what went below the folder
    bool gone = false;  // the folder itself went too
};

class FileSystem {
public:
    virtual ~FileSystem();
    // Entries other than "." and "..", in the order the system lists them. Only names that
    // are one Windows path component (winpath::isComponent) are listed: a name holding "\"
    // or ":", which a foreign file system allows, would climb out of the folder once joined.
    virtual Result<std::vector<DirEntry>> list(const std::string& dir) const = 0;
    // These four follow links, except isSymlink.
    virtual bool exists(const std::string& path) const = 0;
    virtual bool isFile(const std::string& path) const = 0;
    virtual bool isDirectory(const std::string& path) const = 0;
    virtual bool isSymlink(const std::string& path) const = 0;
    virtual bool isJunction(const std::string& path) const = 0;
    // Size of the file a path names, links followed.
    virtual Result<std::uint64_t> fileSize(const std::string& path) const = 0;
    // Plain delete of a file or of a link itself; refuses a read-only file and a folder.
    virtual Status removeFile(const std::string& path) = 0;
    // Removes a folder tree from the bottom up, deleting what it can; never follows a link
    // or junction inside it (the link itself is removed), and leaves a top that is itself a
    // junction or a link alone. An entry the listing leaves out stays, and so does its folder.
    virtual void removeTree(const std::string& path) = 0;
    // Counts what lies below `dir` (the folder itself not; a link or junction at the top is
    // followed): regular files with their own sizes, folders (a junction counts as one and is
    // not entered). Links count only with `countLinks`, each as a file of its own size, which
    // is what removing them frees. Any other entry, and whatever cannot be read, counts for
    // nothing. Ends early, with what was counted so far, once `stop` is set. This default
    // walks the listings; nothing is removed meanwhile, so a folder whose file id it met
    // before is a second name of a folder already met: it is counted as a folder but not
    // entered again. A folder of unknown id is always entered. The Linux backend walks on
    // its own with the rule of its removeTreeCounted, which removes while it walks: there a
    // removed folder's id can pass to a new one, so only a folder that shows up inside itself
    // (the file id of a folder the walk is in) is counted but not entered again.
    virtual TreeCounts measureTree(const std::string& dir, bool countLinks,
                                   const std::atomic<bool>* stop = nullptr) const;
    // removeTree, and whether `path` itself went; when it did, what went with it: the regular
    // files, links and folders below it, counted as measureTree counts them with
    // `countLinks`. Once `stop` is set it ends early, the tree possibly part removed. This
    // default measures, removes, then looks whether the folder is gone.
    virtual TreeRemoval removeTreeCounted(const std::string& path, const std::atomic<bool>* stop = nullptr);
    virtual Result<std::string> readFile(const std::string& path) const = 0;
    // The host path a Windows path stands for, and back. Empty when there is none.
    virtual std::string toHost(const std::string& path) const = 0;
    virtual std::string fromHost(const std::string& hostPath) const = 0;
    // The absolute path an existing path stands for once every link and junction in it is
    // followed, in Windows form. NotFound for a path that does not exist; Unavailable where
    // the backend cannot tell.
    virtual Result<std::string> resolvedPath(const std::string& path) const;
};

}  // namespace zaruza::platform
