/*
 * Resolves a path component by component, listing a folder only where a component does not exist
 * as written. resolve first tries the longest remembered prefix, then walks on from there with
 * find, which answers from a kept listing or reads the folder anew. Along the way it collects the
 * stamp of each folder whose listing was used, and these decide later whether the remembered path
 * still holds. One mutex guards both maps and the name count; it is held for map work only, not
 * during file system calls, and shared pointers keep an entry alive after another thread drops it.
 */
#include "platform/linux/letter_case_lookup.h"

#include "platform/winpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>

namespace zaruza::platform {

namespace {

// Longer than the coarsest time stamps of the file systems in use (two seconds on FAT).
constexpr long long kSettledNanoseconds = 3'000'000'000LL;

std::string childPath(const std::string& dir, std::string_view name)
{
    // The root already ends in the separator: "/" and "a" give "/a".
    std::string out = dir;
    if (out != "/")
        out += '/';
    out += name;
    return out;
}

bool existsAsWritten(const std::string& path)
{
    struct stat st {};
    // The last component is not followed, so a link whose target is missing still counts as
    // existing.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool LetterCaseLookup::stampOf(int dirfd, const char* path, int flags, Stamp& out)
{
    constexpr unsigned needed = STATX_INO | STATX_SIZE | STATX_NLINK | STATX_CTIME | STATX_MTIME;
    struct statx sx {};
    if (::statx(dirfd, path, flags | AT_STATX_SYNC_AS_STAT, needed, &sx) != 0 || (sx.stx_mask & needed) != needed)
        return false;  // a stamp without these fields would not show every change
    out.device = (static_cast<unsigned long long>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    out.inode = sx.stx_ino;
    out.size = sx.stx_size;
    out.links = sx.stx_nlink;
    out.changeSec = sx.stx_ctime.tv_sec;
    out.changeNsec = sx.stx_ctime.tv_nsec;
    out.modifySec = sx.stx_mtime.tv_sec;
    out.modifyNsec = sx.stx_mtime.tv_nsec;
    return true;
}

bool LetterCaseLookup::settled(const Stamp& stamp)
{
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const auto nanoseconds = [](long long sec, long long nsec) { return sec * 1'000'000'000LL + nsec; };
    const long long last =
        std::max(nanoseconds(stamp.changeSec, stamp.changeNsec), nanoseconds(stamp.modifySec, stamp.modifyNsec));
    // A stamp 2 s old is not settled, one 4 s old is. A stamp ahead of the clock gives a negative
    // difference and is not settled either.
    return nanoseconds(now.tv_sec, now.tv_nsec) - last > kSettledNanoseconds;
}

bool LetterCaseLookup::stillHolds(const std::vector<Consulted>& consulted)
{
    // True for an empty list. A folder that can no longer be queried counts as changed.
    return std::all_of(consulted.begin(), consulted.end(), [](const Consulted& c) {
        Stamp now;
        return stampOf(AT_FDCWD, c.folder.c_str(), 0, now) && now == c.stamp;
    });
}

std::optional<std::string> LetterCaseLookup::find(const std::string& folder, const std::string& name,
                                                  Consulted& consulted, bool& lasting) const
{
    Stamp current;
    std::shared_ptr<const Listing> listing;
    if (stampOf(AT_FDCWD, folder.c_str(), 0, current)) {
        std::lock_guard lock(m_lock);
        if (const auto it = m_listings.find(folder); it != m_listings.end() && it->second->stamp == current)
            listing = it->second;
    }
    lasting = listing != nullptr;
    if (!listing) {
        DIR* d = ::opendir(folder.c_str());
        if (!d)
            return std::nullopt;
        auto made = std::make_shared<Listing>();
        // Stamped before and after the reading: equal stamps show that the names belong to one
        // state of the folder. Both go through the open descriptor, so they describe the folder
        // being read even if its path is renamed meanwhile.
        const bool stamped = stampOf(::dirfd(d), "", AT_EMPTY_PATH, made->stamp);
        // try_emplace keeps the first of several names that fold alike: with "Readme" listed
        // before "README", "Readme" is the match.
        while (dirent* e = ::readdir(d))
            made->firstByFolded.try_emplace(winpath::foldCase(e->d_name), e->d_name);
        Stamp after;
        lasting =
            stamped && stampOf(::dirfd(d), "", AT_EMPTY_PATH, after) && after == made->stamp && settled(made->stamp);
        ::closedir(d);
        if (lasting && made->firstByFolded.size() <= kMaxNames) {
            std::lock_guard lock(m_lock);
            auto& kept = m_listings[folder];
            // An outdated listing of the same folder is taken off the count first, or its names
            // would be counted twice.
            if (kept)
                m_listedNames -= kept->firstByFolded.size();
            // With 60,000 names kept, a folder of 50,000 would make 110,000, so everything is
            // dropped and only the new listing stays.
            if (m_listings.size() > kMaxEntries || m_listedNames + made->firstByFolded.size() > kMaxNames) {
                m_listings.clear();
                m_listedNames = 0;
            }
            // Looked up again, because clear() may have destroyed the entry that `kept` refers to.
            m_listings[folder] = made;
            m_listedNames += made->firstByFolded.size();
        }
        listing = std::move(made);
    }
    consulted = {folder, listing->stamp};
    const auto match = listing->firstByFolded.find(winpath::foldCase(name));
    if (match == listing->firstByFolded.end())
        return std::nullopt;
    return match->second;
}

std::optional<std::string> LetterCaseLookup::resolve(const std::string& base, std::string_view rest) const
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start < rest.size();) {
        std::size_t end = rest.find('/', start);
        if (end == std::string_view::npos)
            end = rest.size();
        // Empty components are skipped: "/a//b/" gives "a" and "b".
        if (end > start)
            parts.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    // The path as written down to each component: what a resolution is remembered under.
    std::vector<std::string> written{base};
    for (std::string_view part : parts)
        written.push_back(childPath(written.back(), part));
    const std::size_t n = parts.size();

    auto remember = [&](std::size_t upTo, const std::string& path, std::vector<Consulted> consulted) {
        std::lock_guard lock(m_lock);
        // A full map is emptied as a whole; this costs later calls a new walk but changes no
        // answer.
        if (m_resolutions.size() >= kMaxEntries)
            m_resolutions.clear();
        m_resolutions[written[upTo]] = std::make_shared<const Resolution>(Resolution{path, std::move(consulted)});
    };

    // Start from the longest prefix resolved before, when it still holds.
    std::string current = base;
    std::size_t from = 0;
    std::vector<Consulted> consulted;
    // written[k] is the base with the first k components, so k = n is the whole path. The base
    // itself, k = 0, needs no lookup.
    for (std::size_t k = n; k > 0; --k) {
        std::shared_ptr<const Resolution> known;
        {
            std::lock_guard lock(m_lock);
            if (const auto it = m_resolutions.find(written[k]); it != m_resolutions.end())
                known = it->second;
        }
        if (!known)
            continue;
        if (stillHolds(known->consulted)) {
            std::string whole = known->path;
            // The remaining components are tried as written: with "/A/b" known as "/a/b", "/A/b/c"
            // is tested as "/a/b/c" by one lstat and needs no walk if it exists.
            for (std::size_t i = k; i < n; ++i)
                whole = childPath(whole, parts[i]);
            if (existsAsWritten(whole)) {
                if (k < n)
                    remember(n, whole, known->consulted);
                return whole;
            }
            // The prefix is good but the rest needs its case fixed, so the walk starts at
            // component k and carries the prefix's stamps along.
            if (existsAsWritten(known->path)) {
                current = known->path;
                from = k;
                consulted = known->consulted;
            }
        }
        // Shorter prefixes are not tried: if this one no longer holds, the walk starts over from
        // the base.
        break;
    }

    bool lasting = true;
    for (std::size_t i = from; i < n; ++i) {
        std::string next = childPath(current, parts[i]);
        if (!existsAsWritten(next)) {
            Consulted folder;
            bool lastingListing = false;
            const auto match = find(current, std::string(parts[i]), folder, lastingListing);
            if (!match)
                return std::nullopt;
            // One listing that may not be kept bars the rest of this path from being remembered,
            // since its stamp could miss a later change.
            lasting = lasting && lastingListing;
            consulted.push_back(std::move(folder));
            next = childPath(current, *match);
        }
        current = std::move(next);
        // For "/a/b/c", n is 3 and this is met at i = 1, storing "/a/b" under written[2].
        if (i + 2 == n && lasting && !consulted.empty())
            remember(i + 1, current, consulted);  // the folder too, for its other entries
    }
    // A path whose components all exist as written consulted no folder and is not stored; the
    // lstat calls of the walk settle it each time.
    if (lasting && !consulted.empty())
        remember(n, current, std::move(consulted));
    return current;
}

}  // namespace zaruza::platform
