#include "platform/filesystem.h"

#include "platform/winpath.h"

#include <set>

namespace zaruza::platform {

TreeCounts FileSystem::measureTree(const std::string& dir, bool countLinks, const std::atomic<bool>* stop) const
{
    TreeCounts out;
    std::vector<std::string> pending{dir};
    // A folder that shows up again below itself (a file system whose listing does not
    // report its folder links) is counted where it shows up but walked only once.
    std::set<FileId> walked;
    while (!pending.empty()) {
        if (stop && stop->load())
            break;
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        auto entries = list(folder);
        if (!entries)
            continue;
        for (const auto& entry : *entries) {
            switch (entry.type) {
            case EntryType::Directory:
                ++out.folders;
                if (entry.id.known() && !walked.insert(entry.id).second)
                    break;
                if (auto path = winpath::joinComponent(folder, entry.name))
                    pending.push_back(std::move(*path));
                break;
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
