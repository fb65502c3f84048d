/*
 * Simulates a Windows file system as one tree of nodes per drive. lookup() walks a path to its
 * node, following links; create() builds a path for the add functions; the other methods test,
 * flag or remove the node that was found. Public methods that touch the tree lock the mutex, and
 * the private helpers expect it to be held. Parents own their children, so erasing a node frees
 * its whole subtree, and a Node pointer must not be used after that.
 */
#include "platform/testing/fake_file_system.h"

#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace zaruza::platform::testing {

namespace wp = winpath;

// A plain enum, so that it converts to the int that create() takes; the header does not know this
// type.
enum Kind { KFile, KDir, KLink, KJunction };

// A null parent marks a drive root. Size is kept apart from content so that a file can report a
// large size without holding the bytes.
struct FakeFileSystem::Node {
    Kind kind = KDir;
    std::string name;
    std::string content;
    std::uint64_t size = 0;
    bool readOnly = false;
    bool inUse = false;
    bool unreadable = false;
    // For links and junctions, an absolute path looked up anew at each use, so it may name
    // something that is added later or is gone.
    std::string target;
    Node* alias = nullptr;  // the folder this one is a second name of
    Node* parent = nullptr;
    // Held by pointer, so a node keeps its address when the vector grows; parent, alias and the
    // ids given out by list() depend on that.
    std::vector<std::unique_ptr<Node>> children;

    Node* child(const std::string& n) const
    {
        for (const auto& c : children)
            if (wp::equalsIgnoreCase(c->name, n))
                return c.get();
        return nullptr;
    }
};

namespace {

struct Split {
    std::string drive;  // "C:" upper-cased
    std::vector<std::string> comps;
};

// Gives nullopt unless the drive part is two characters ending in a colon. Empty pieces are
// dropped: a rest of "\a\\b" yields "a" and "b", and a lone "\" yields no components, which means
// the drive root.
std::optional<Split> splitPath(const std::string& absolute)
{
    const auto [drive, rest] = wp::splitDrive(absolute);
    if (drive.size() != 2 || drive[1] != ':')
        return std::nullopt;
    Split s;
    s.drive = wp::foldCase(drive);
    std::size_t start = 0;
    while (start < rest.size()) {
        auto end = rest.find('\\', start);
        if (end == std::string::npos)
            end = rest.size();
        if (end > start)
            s.comps.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return s;
}

Error notFound(const std::string& path)
{
    return Error::notFound("the system cannot find the path specified: " + path, 3);
}
Error denied(const std::string& path) { return Error::accessDenied("access denied: " + path, 5); }

}  // namespace

FakeFileSystem::FakeFileSystem() = default;
FakeFileSystem::~FakeFileSystem() = default;

// Reads m_cwd without locking, so callers must hold the mutex.
std::string FakeFileSystem::absolute(const std::string& path) const { return wp::absolute(path, m_cwd); }

// Returns null for anything that cannot be reached. With followLast false a link in the last place
// is returned itself, which the link tests, the flag setters and the removals need; links earlier
// in the path are followed regardless.
FakeFileSystem::Node* FakeFileSystem::lookup(const std::string& path, bool followLast, int hops) const
{
    // Ends link cycles. A link to itself calls lookup() with hops 1, 2 and so on until 41, which
    // comes back as null.
    if (hops > 40 || path.empty())
        return nullptr;
    const auto split = splitPath(absolute(path));
    if (!split)
        return nullptr;
    Node* node = nullptr;
    for (const auto& d : m_drives)
        if (d->name == split->drive)
            node = d.get();
    if (!node)
        return nullptr;
    for (std::size_t i = 0; i < split->comps.size(); ++i) {
        // A path that leads on through a file, such as "a.txt\b", finds nothing.
        if (node->kind != KDir)
            return nullptr;
        node = node->child(split->comps[i]);
        if (!node)
            return nullptr;
        // Done whatever followLast says, so both names of a folder lead to the same node and share
        // its children and flags. One step is enough, since addFolderAlias() stores a node that
        // lookup() has already resolved.
        if (node->alias)
            node = node->alias;
        const bool last = i + 1 == split->comps.size();
        if ((node->kind == KLink || node->kind == KJunction) && (!last || followLast)) {
            node = lookup(node->target, true, hops + 1);
            if (!node)
                return nullptr;
        }
    }
    return node;
}

// Returns a fresh node at the path, or null when the path is a bare drive or leads through a file.
// A missing drive and missing parent folders are made on the way.
FakeFileSystem::Node* FakeFileSystem::create(const std::string& path, int kind)
{
    const auto split = splitPath(absolute(path));
    if (!split || split->comps.empty())
        return nullptr;
    Node* node = nullptr;
    for (const auto& d : m_drives)
        if (d->name == split->drive)
            node = d.get();
    if (!node) {
        auto drive = std::make_unique<Node>();
        drive->name = split->drive;
        node = drive.get();
        m_drives.push_back(std::move(drive));
    }
    for (std::size_t i = 0; i < split->comps.size(); ++i) {
        const bool last = i + 1 == split->comps.size();
        Node* next = node->child(split->comps[i]);
        // Links in the middle are followed, so the new entry lands in the target folder. One in
        // the last place is not, and gets replaced below.
        if (next && !last && (next->kind == KLink || next->kind == KJunction))
            next = lookup(next->target, true);
        if (next && last) {
            // Replace whatever was there.
            auto& kids = next->parent->children;
            // The old node goes with its whole subtree and is not recorded in m_removed. The erase
            // destroys next, which is why kids is fetched from its parent beforehand.
            std::erase_if(kids, [&](const auto& c) { return c.get() == next; });
            next = nullptr;
        }
        if (!next) {
            auto fresh = std::make_unique<Node>();
            fresh->name = split->comps[i];
            fresh->kind = last ? static_cast<Kind>(kind) : KDir;
            fresh->parent = node;
            next = fresh.get();
            node->children.push_back(std::move(fresh));
        }
        if (next->kind != KDir && !last)
            return nullptr;
        node = next;
    }
    return node;
}

void FakeFileSystem::addDirectory(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // create() would replace an existing folder with an empty one and lose its contents. A link
    // that leads to a folder counts as existing too.
    if (Node* existing = lookup(path, true); existing && existing->kind == KDir)
        return;
    create(path, KDir);
}

void FakeFileSystem::addFile(const std::string& path, std::string content)
{
    std::lock_guard lock(m_mutex);
    if (Node* n = create(path, KFile)) {
        // The size has to be taken before the move, which leaves content unspecified.
        n->size = content.size();
        n->content = std::move(content);
    }
}

// The content stays empty: fileSize() reports the given size while readFile() returns an empty
// string.
void FakeFileSystem::addFileOfSize(const std::string& path, std::uint64_t size)
{
    std::lock_guard lock(m_mutex);
    if (Node* n = create(path, KFile))
        n->size = size;
}

void FakeFileSystem::addSymlink(const std::string& path, const std::string& target)
{
    std::lock_guard lock(m_mutex);
    // A relative target is resolved against the current folder at this moment, not against the
    // folder of the link, and need not exist.
    if (Node* n = create(path, KLink))
        n->target = absolute(target);
}

void FakeFileSystem::addJunction(const std::string& path, const std::string& target)
{
    std::lock_guard lock(m_mutex);
    if (Node* n = create(path, KJunction))
        n->target = absolute(target);
}

void FakeFileSystem::addForeignName(const std::string& folder, const std::string& name, EntryType type,
                                    std::uint64_t size)
{
    std::lock_guard lock(m_mutex);
    Node* parent = lookup(folder, true);
    if (!parent)
        parent = create(folder, KDir);
    if (!parent || parent->kind != KDir)
        return;
    // Attached by hand because create() would split a name such as "a\b" into two components.
    auto node = std::make_unique<Node>();
    node->name = name;
    node->kind = type == EntryType::Directory ? KDir : KFile;
    node->size = node->kind == KFile ? size : 0;
    node->parent = parent;
    parent->children.push_back(std::move(node));
}

// Does nothing unless the folder already exists. The new node has no children of its own; lookup()
// passes straight on to the target.
void FakeFileSystem::addFolderAlias(const std::string& path, const std::string& folder)
{
    std::lock_guard lock(m_mutex);
    Node* target = lookup(folder, true);
    if (!target || target->kind != KDir)
        return;
    if (Node* n = create(path, KDir))
        n->alias = target;
}

// The flag lands on a link itself, not on its target, and a missing path is ignored. Adding an
// entry again at the same path makes a new node with the flags cleared.
void FakeFileSystem::setReadOnly(const std::string& path, bool readOnly)
{
    std::lock_guard lock(m_mutex);
    if (Node* n = lookup(path, false))
        n->readOnly = readOnly;
}

void FakeFileSystem::setInUse(const std::string& path, bool inUse)
{
    std::lock_guard lock(m_mutex);
    if (Node* n = lookup(path, false))
        n->inUse = inUse;
}

void FakeFileSystem::setUnreadable(const std::string& path, bool unreadable)
{
    std::lock_guard lock(m_mutex);
    if (Node* n = lookup(path, false))
        n->unreadable = unreadable;
}

void FakeFileSystem::setCurrentDirectory(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_cwd = std::move(path);
}

std::vector<std::string> FakeFileSystem::removedPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_removed;
}

Result<std::vector<DirEntry>> FakeFileSystem::list(const std::string& dir) const
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(dir, true);
    if (!n)
        return notFound(dir);
    if (n->kind != KDir)
        return Error::invalidArgument("the directory name is invalid: " + dir);
    if (n->unreadable)
        return denied(dir);
    std::vector<DirEntry> out;
    for (const auto& c : n->children) {
        // A name that is no valid component could not be joined to the folder's path without
        // meaning another place, as ".." would.
        if (!wp::isComponent(c->name))
            continue;
        DirEntry e;
        e.name = c->name;
        // Takes the entry's own kind, so a link is listed as a link, whereas isFile() and
        // isDirectory() judge what it leads to.
        e.type = c->kind == KFile ? EntryType::File
            : c->kind == KDir     ? EntryType::Directory
            : c->kind == KLink    ? EntryType::Symlink
                                  : EntryType::Junction;
        e.size = c->kind == KFile ? c->size : 0;
        // One volume; a node's address is its file index, shared by a folder's second name.
        e.id = {1, reinterpret_cast<std::uintptr_t>(c->alias ? c->alias : c.get())};
        out.push_back(std::move(e));
    }
    return out;
}

// False for a link whose target is missing, although isSymlink() or isJunction() is true for it.
bool FakeFileSystem::exists(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return lookup(path, true) != nullptr;
}

bool FakeFileSystem::isFile(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(path, true);
    return n && n->kind == KFile;
}

bool FakeFileSystem::isDirectory(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(path, true);
    return n && n->kind == KDir;
}

bool FakeFileSystem::isSymlink(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(path, false);
    return n && n->kind == KLink;
}

bool FakeFileSystem::isJunction(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(path, false);
    return n && n->kind == KJunction;
}

Result<std::uint64_t> FakeFileSystem::fileSize(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(path, true);
    if (!n)
        return notFound(path);
    // A folder reports 0 instead of an error.
    return n->kind == KFile ? n->size : std::uint64_t{0};
}

// The node must have a parent, so callers keep drive roots away from here. It is destroyed on
// return along with everything below it, while only the one path is recorded.
void FakeFileSystem::removeNode(Node* node, const std::string& path)
{
    m_removed.push_back(wp::normalize(path));
    auto& kids = node->parent->children;
    std::erase_if(kids, [&](const auto& c) { return c.get() == node; });
}

Status FakeFileSystem::removeFile(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // Not followed, so a symbolic link is removed itself and its target stays. A drive root has no
    // parent and is reported as not found.
    Node* n = lookup(path, false);
    if (!n || !n->parent)
        return notFound(path);
    if (n->kind == KDir || n->kind == KJunction)
        return denied(path);
    if (n->readOnly || n->inUse)
        return denied(path);
    removeNode(n, absolute(path));
    return okStatus();
}

// Works from the bottom up and leaves behind what may not be deleted, without reporting it. A
// folder goes only once it is empty: with a plain file x and an in-use file y inside, x is removed
// while y and every folder above it stay.
void FakeFileSystem::removeTreeNode(Node* node, const std::string& path)
{
    // A copy of the pointers, because removeNode() erases from node->children and would invalidate
    // a loop over it.
    std::vector<Node*> kids;
    for (const auto& c : node->children)
        kids.push_back(c.get());
    for (Node* c : kids) {
        const std::string childPath = wp::join(path, c->name);
        if (c->alias || !wp::isComponent(c->name)) {
            continue;  // neither entered nor removed
        } else if (c->kind == KDir) {
            // A folder that cannot be listed is left whole, which keeps its parents in place too.
            if (!c->unreadable)
                removeTreeNode(c, childPath);
        } else if (c->kind == KFile) {
            if (!c->readOnly && !c->inUse)
                removeNode(c, childPath);
        } else {
            removeNode(c, childPath);  // a link or junction goes itself, never what it points to
        }
    }
    if (node->children.empty() && !node->inUse)
        removeNode(node, path);
}

// Silently does nothing for a missing path, a drive root, a file or a link. A link to a folder is
// not followed, so the folder it leads to is not emptied.
void FakeFileSystem::removeTree(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(path, false);
    if (!n || !n->parent || n->kind != KDir)
        return;
    removeTreeNode(n, absolute(path));
}

Result<std::string> FakeFileSystem::readFile(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    Node* n = lookup(path, true);
    if (!n)
        return notFound(path);
    // The unreadable flag refuses files here as it refuses folders in list().
    if (n->kind != KFile || n->unreadable)
        return denied(path);
    return n->content;
}

std::string FakeFileSystem::toHost(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return absolute(path);
}

// Host paths have the same form as the simulated ones, so there is nothing to convert.
std::string FakeFileSystem::fromHost(const std::string& hostPath) const { return hostPath; }

// Climbs from the node that was found up to its drive, so the result has the stored spelling, real
// folders in place of links, and the first name of an aliased folder. If C:\l links to C:\Data,
// then "c:\L" gives "C:\Data".
Result<std::string> FakeFileSystem::resolvedPath(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const Node* n = lookup(path, true);
    if (!n)
        return notFound(path);
    std::vector<std::string> names;
    for (; n->parent; n = n->parent)
        names.push_back(n->name);
    std::string out = n->name;  // the drive, "c:"
    if (!out.empty())
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    out += '\\';
    // The names were gathered from the last component upwards, hence the reverse walk. The first
    // gets no separator because the drive already ends in one: names b, a give "C:\a\b", and a
    // root alone gives "C:\".
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        out += (it == names.rbegin() ? "" : "\\") + *it;
    return out;
}

}  // namespace zaruza::platform::testing
