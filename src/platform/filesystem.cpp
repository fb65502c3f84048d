#include "platform/filesystem.h"

#include "platform/winpath.h"

#include <algorithm>

namespace zaruza::platform {

TreeCounts FileSystem::measureTree(const std::string& dir, bool countLinks, const std::atomic<bool>* stop) const
{
    TreeCounts out;
    // Depth first, with the folders the walk is in: a folder that shows up again below
    // itself (a file system whose listing does not report its folder links) is counted where
    // it shows up but not entered.
    struct Open {
        std::string path;
        FileId id;
        std::vector<DirEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Open> stack;
    const auto enter = [&](std::string path, FileId id) {
        auto entries = list(path);
        if (entries)
            stack.push_back({std::move(path), id, std::move(*entries)});
    };
    enter(dir, {});
    while (!stack.empty()) {
        if (stop && stop->load())
            break;
        Open& folder = stack.back();
        if (folder.next == folder.entries.size()) {
            stack.pop_back();
            continue;
        }
        const DirEntry& entry = folder.entries[folder.next++];
        switch (entry.type) {
        case EntryType::Directory: {
            ++out.folders;
            const bool inside = entry.id.known()
                && std::any_of(stack.begin(), stack.end(), [&](const Open& o) { return o.id == entry.id; });
            if (inside)
                break;
            if (auto path = winpath::joinComponent(folder.path, entry.name))
                enter(std::move(*path), entry.id);  // `folder` and `entry` are not used past this point
            break;
        }
        case EntryType::Junction:
            ++out.folders;  // counted, never entered
            break;
        case EntryType::File:
            out.bytes += entry.size;
            ++out.files;
            break;
        case EntryType::Symlink:
            if (countLinks) {
                out.bytes += entry.size;
                ++out.files;
            }
            break;
        default:
            break;  // anything else counts for nothing
        }
    }
    return out;
}

TreeRemoval FileSystem::removeTreeCounted(const std::string& path, const std::atomic<bool>* stop)
{
    TreeRemoval out;
    const TreeCounts below = measureTree(path, true, stop);
    if (stop && stop->load())
        return out;
    removeTree(path);
    out.gone = !exists(path) && !isSymlink(path);
    if (out.gone)
        out.removed = below;
    return out;
}

}  // namespace zaruza::platform
