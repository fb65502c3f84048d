#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zaruza::platform {

// Finds a host path the way Windows finds a path whatever its letter case: below a base
// folder, each component that does not exist as written is replaced by the first entry of
// its folder, in listing order, whose case-folded name matches.
//
// What the walk learns is remembered, and never trusted beyond what it was learnt from:
// - a folder's names are kept with the folder's change stamp (device, inode, change and
//   modification times, size, link count) and answer again only while a fresh look at the
//   folder shows the very same stamp, since adding, removing or renaming an entry changes
//   it; a listing taken within a few seconds of the folder's last change is not kept at all,
//   because a change right after it could carry the same time stamp at the file system's
//   clock granularity;
// - a resolved path is kept with the stamps of the folders whose names fixed its letter
//   case, and is used again only while each of those stamps holds and the resolved path
//   itself still exists, so every component that was found as written is checked too.
// Anything else falls back to the plain walk. Safe to use from several threads; keeps at most
// kMaxEntries folders holding kMaxNames names in all, and kMaxEntries paths.
class LetterCaseLookup {
public:
    static constexpr std::size_t kMaxEntries = 1024;
    static constexpr std::size_t kMaxNames = 100'000;

    // `base` exists as written; `rest` is the part below it ("/a/b"). Nothing when a
    // component has no match in any letter case.
    std::optional<std::string> resolve(const std::string& base, std::string_view rest) const;

private:
    struct Stamp {
        unsigned long long device = 0, inode = 0, size = 0, links = 0;
        long long changeSec = 0, changeNsec = 0, modifySec = 0, modifyNsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Listing {
        Stamp stamp;
        std::unordered_map<std::string, std::string> firstByFolded;
    };
    // A folder whose listing decided a component's letter case, as it was then.
    struct Consulted {
        std::string folder;
        Stamp stamp;
    };
    struct Resolution {
        std::string path;
        std::vector<Consulted> consulted;
    };

    static bool stampOf(int dirfd, const char* path, int flags, Stamp& out);
    // True when the folder's last change lies far enough back that any later change gets a
    // later time stamp.
    static bool settled(const Stamp& stamp);
    static bool stillHolds(const std::vector<Consulted>& consulted);

    // The entry of `folder` matching `name` ignoring case; `consulted` gets the folder's
    // stamp, and `lasting` whether that listing may be remembered.
    std::optional<std::string> find(const std::string& folder, const std::string& name, Consulted& consulted,
                                    bool& lasting) const;

    mutable std::mutex m_lock;
    mutable std::unordered_map<std::string, std::shared_ptr<const Listing>> m_listings;
    mutable std::size_t m_listedNames = 0;
    mutable std::unordered_map<std::string, std::shared_ptr<const Resolution>> m_resolutions;
};

}  // namespace zaruza::platform
