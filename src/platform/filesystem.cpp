#include "platform/filesystem.h"

#include "platform/winpath.h"

#include <set>

namespace zaruza::platform {

TreeCounts FileSystem::measureTree(const std::string& dir, bool countLinks, const std::atomic<bool>* stop) const
{
    TreeCounts out;
    // Depth first. Nothing is removed while it measures, so a folder id met before is a second
    // name of a folder already met (a file system whose listing does not report its folder
    // links): it is counted where it shows up but not entered again.
    struct Open {
        std::string path;
        std::vector<DirEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Open> stack;
    std::set<FileId> met;
    const auto enter = [&](std::string path) {
        auto entries = list(path);
        if (entries)
            stack.push_back({std::move(path), std::move(*entries)});
    };
    enter(dir);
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
            if (entry.id.known() && !met.insert(entry.id).second)
                break;
            if (auto path = winpath::joinComponent(folder.path, entry.name))
                enter(std::move(*path));  // `folder` and `entry` are not used past this point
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
