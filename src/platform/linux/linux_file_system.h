#pragma once

#include "platform/act_scope.h"
#include "platform/filesystem.h"
#include "platform/linux/letter_case_lookup.h"
#include "platform/path_map.h"

#include <functional>
#include <memory>
#include <optional>

namespace zaruza::platform {

// Windows paths mapped onto host folders. Deleting is allowed only inside `scope`
// (nowhere in host mode). Windows' read-only attribute is a file without its owner write
// bit, and a delete of such a file is refused; mount points stand for junctions, so a tree
// removal never leaves its file system. A path component that does not exist in the given
// letter case is looked up again ignoring case, as Windows would find it.
class LinuxFileSystem : public FileSystem {
public:
    // `currentDirectory` gives the Windows-form folder relative paths start from.
    LinuxFileSystem(PathMap paths, ActScope scope, std::function<std::string()> currentDirectory = {});

    Result<std::vector<DirEntry>> list(const std::string& dir) const override;
    bool exists(const std::string& path) const override;
    bool isFile(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    bool isSymlink(const std::string& path) const override;
    bool isJunction(const std::string& path) const override;
    Result<std::uint64_t> fileSize(const std::string& path) const override;
    Status removeFile(const std::string& path) override;
    void removeTree(const std::string& path) override;
    TreeCounts measureTree(const std::string& dir, bool countLinks,
                           const std::atomic<bool>* stop = nullptr) const override;
    TreeRemoval removeTreeCounted(const std::string& path, const std::atomic<bool>* stop = nullptr) override;
    Result<std::string> readFile(const std::string& path) const override;
    std::string toHost(const std::string& path) const override;
    std::string fromHost(const std::string& hostPath) const override;
    Result<std::string> resolvedPath(const std::string& path) const override;

protected:
    // The id a tree walk goes by for the folder the system reports as `onDisk`; a walk never
    // enters a folder with the id of one it is inside already. A test makes ids repeat here,
    // as inode numbers repeat once a folder is removed.
    virtual FileId walkIdentity(const FileId& onDisk) const { return onDisk; }

private:
    // openPlainFolderFd with the id a walk goes by (walkIdentity) in `id`.
    int openWalkedFolder(int dirfd, const char* name, FileId& id) const;
    std::optional<std::string> resolve(const std::string& path) const;
    Error refusal(const std::string& path) const;

    PathMap m_paths;
    ActScope m_scope;
    std::function<std::string()> m_cwd;
    // Copies of this object share what the letter-case lookups have learnt.
    std::shared_ptr<LetterCaseLookup> m_letterCase;
};

}  // namespace zaruza::platform
