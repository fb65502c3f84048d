#pragma once

// An in-memory file tree in Windows form: folders, files (read-only or in use), symbolic
// links and junctions, folders that cannot be listed. Names compare ignoring case and keep
// their case; entries list in the order they were added. Deletions are recorded.

#include "platform/filesystem.h"

#include <memory>
#include <mutex>

namespace zaruza::platform::testing {

class FakeFileSystem : public FileSystem {
public:
    FakeFileSystem();
    ~FakeFileSystem() override;

    // Each creates the missing parent folders.
    void addDirectory(const std::string& path);
    void addFile(const std::string& path, std::string content = {});
    void addFileOfSize(const std::string& path, std::uint64_t size);
    void addSymlink(const std::string& path, const std::string& target);
    void addJunction(const std::string& path, const std::string& target);
    // An entry under a name no Windows path can hold ("a\\b", "a:b", ".."), as a foreign
    // file system may have one: a file of `size` bytes or an empty folder in `folder`.
    void addForeignName(const std::string& folder, const std::string& name, EntryType type, std::uint64_t size = 0);
    // A second name of an existing folder that lists as a plain folder (as on a file system
    // with folder hard links); a tree removal neither enters nor removes it.
    void addFolderAlias(const std::string& path, const std::string& folder);
    void setReadOnly(const std::string& path, bool readOnly = true);
    void setInUse(const std::string& path, bool inUse = true);
    void setUnreadable(const std::string& path, bool unreadable = true);  // list/read refused
    // Relative paths start here.
    void setCurrentDirectory(std::string path);

    std::vector<std::string> removedPaths() const;  // normalised, in order

    Result<std::vector<DirEntry>> list(const std::string& dir) const override;
    bool exists(const std::string& path) const override;
    bool isFile(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    bool isSymlink(const std::string& path) const override;
    bool isJunction(const std::string& path) const override;
    Result<std::uint64_t> fileSize(const std::string& path) const override;
    Status removeFile(const std::string& path) override;
    void removeTree(const std::string& path) override;
    Result<std::string> readFile(const std::string& path) const override;
    std::string toHost(const std::string& path) const override;
    std::string fromHost(const std::string& hostPath) const override;
    // Follows every link and junction on the way, the last one included.
    Result<std::string> resolvedPath(const std::string& path) const override;

    struct Node;

private:
    Node* lookup(const std::string& path, bool followLast, int hops = 0) const;
    Node* create(const std::string& path, int kind);
    std::string absolute(const std::string& path) const;
    void removeNode(Node* node, const std::string& path);
    void removeTreeNode(Node* node, const std::string& path);

    mutable std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<Node>> m_drives;
    std::string m_cwd = "C:\\";
    std::vector<std::string> m_removed;
};

}  // namespace zaruza::platform::testing
