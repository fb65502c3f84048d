/*
 * Finds installed games in Steam's app manifests, Epic's manifests and the registry's uninstall
 * entries, and returns them as one list sorted by title. discover runs the three sources in that
 * order on one Scan, which holds the platform and the cancel callback. Each source finds a game's
 * folder and mostly leaves the choice of executable to bestExe, which scores the files below it; a
 * game without an executable is dropped. Entries with the same executable are then merged.
 * Cancellation is polled inside the loops and gives an empty list, not a partial one.
 */
#include "gaming/game_library_scanner.h"

#include "core/json_file.h"

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/platform.h"
#include "platform/winpath.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

namespace zaruza {

namespace wp = platform::winpath;
using platform::EntryType;
using platform::Hive;

namespace {

// Compares exactly, letter case included. The callers fold the value first, so a table entry can
// match only if it is written in folded form.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view value)
{
    return std::find(table.begin(), table.end(), value) != table.end();
}

// An empty part is found in every text, which is why bestExe filters out empty hints before it
// calls this.
bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// An empty callback means that the scan cannot be cancelled.
bool cancelledNow(const GameLibraryScanner::Cancel& cancelled) { return cancelled && cancelled(); }

// Counts the separator characters 0x1C to 0x1F as blanks besides the usual six, and does not
// depend on the locale as std::isspace does.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || (c >= '\x1c' && c <= '\x1f');
}

// Drops every byte that is not part of a well-formed UTF-8 sequence.
std::string dropInvalidUtf8(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // A length of 0 marks a byte that cannot start a sequence: a stray continuation byte,
        // 0xC0, 0xC1 or anything above 0xF4.
        std::size_t len = 0;
        // The range allowed for the second byte. It is narrowed for four lead bytes: E0 and F0
        // would otherwise admit overlong forms, ED the surrogates, and F4 values above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80)
            len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char b = s[i + k];
            ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        }
        if (!ok) {
            // Only the lead byte is dropped and the next byte is tried afresh, so valid text after
            // a broken sequence survives: in E2 82 41 the first two bytes go and the letter A
            // stays.
            ++i;
            continue;
        }
        out.append(in, i, len);
        i += len;
    }
    return out;
}

// A folder that names one place on its own: a drive or share, then a root separator, and
// something below that root. Relative folders would depend on the current folder and a
// whole drive is no install folder, so neither is ever searched.
bool isInstallFolder(const std::string& path)
{
    const auto [drive, rest] = wp::splitDrive(wp::normalize(path));
    return !drive.empty() && rest.size() > 1 && rest[0] == '\\';
}

// True when `installdir` stays inside the library's "common" folder.
bool isPlainFolderName(const std::string& name)
{
    // A rooted name or one with a drive could replace the folder it is joined to, so it is refused
    // before the parts are looked at.
    if (wp::isRooted(name) || !wp::splitDrive(name).first.empty())
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        // Whole parts are compared, split at either slash: a\..\b is refused for its middle part,
        // while a name that merely contains two dots, such as Game..2, is accepted.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool allDigits(const std::string& text)
{
    // Empty text is not a number. steam() relies on this check to let nothing but digits into the
    // launch link.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every `"path"\s+"([^"]+)"` of a library list, the key in any letter case.
std::vector<std::string> libraryPathValues(const std::string& t)
{
    std::vector<std::string> out;
    const std::size_t n = t.size();
    // Six is the length of the quoted key, "path" with both quotes, so the test of t[i + 5] stays
    // inside the text.
    for (std::size_t i = 0; i + 6 <= n;) {
        if (t[i] == '"' && t[i + 5] == '"' && wp::equalsIgnoreCase(std::string_view(t).substr(i + 1, 4), "path")) {
            std::size_t j = i + 6;
            while (j < n && isBlank(t[j]))
                ++j;
            // At least one blank has to separate key and value, and the value must not be empty.
            // If either fails, the search moves on by one character.
            if (j > i + 6 && j < n && t[j] == '"') {
                const std::size_t k = t.find('"', j + 1);
                if (k != std::string::npos && k > j + 1) {
                    // The value is returned as written, with its backslashes still doubled;
                    // steam() halves them.
                    out.push_back(t.substr(j + 1, k - j - 1));
                    i = k + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    return out;
}

// The flat `"key"\s+"value"` pairs of an app manifest, left to right without overlap; keys
// lower-cased, the last occurrence of a key wins.
std::unordered_map<std::string, std::string> manifestPairs(const std::string& t)
{
    // Works on quotes alone and ignores braces and nesting, so pairs from all blocks end up in one
    // map. Unlike in libraryPathValues, a value may be empty here.
    std::unordered_map<std::string, std::string> out;
    const std::size_t n = t.size();
    std::size_t i = t.find('"');
    while (i != std::string::npos && i < n) {
        const std::size_t j = t.find('"', i + 1);
        if (j == std::string::npos)
            break;
        if (j > i + 1) {
            std::size_t k = j + 1;
            while (k < n && isBlank(t[k]))
                ++k;
            // This test also brings the scan back in step after a block name. In "AppState" {
            // "appid" "10" } the name is followed by a brace, so the search goes on from its
            // closing quote; the text up to the next quote is not a key either, and then "appid"
            // pairs with 10.
            if (k > j + 1 && k < n && t[k] == '"') {
                const std::size_t e = t.find('"', k + 1);
                // A value without a closing quote ends the scan; the pairs read so far are kept.
                if (e == std::string::npos)
                    break;
                out[wp::foldCase(t.substr(i + 1, j - i - 1))] = t.substr(k + 1, e - k - 1);
                i = t.find('"', e + 1);
                continue;
            }
        }
        // No match starts here; the next try starts at the next quote.
        i = j;
    }
    return out;
}

// A missing key and an empty value look the same to the caller, which refuses or ignores both
// alike.
std::string valueOf(const std::unordered_map<std::string, std::string>& pairs, const char* key)
{
    const auto it = pairs.find(key);
    return it == pairs.end() ? std::string() : it->second;
}

GameEntry makeEntry(const std::string& name, const std::string& exe, const char* provider,
                    const std::string& launch = {})
{
    // Texts are taken as UTF-8. Epic and registry entries leave the launch text empty, so they are
    // started through their executable.
    return GameEntry{QString::fromStdString(name), QString::fromStdString(exe), QString::fromUtf8(provider),
                     QString::fromStdString(launch)};
}

// The title is trimmed and fully folded before the lookup, so neither surrounding blanks nor
// letter case lets a listed title through.
bool isNonGameTitle(const QString& title)
{
    return contains(GameLibraryScanner::NON_GAME_TITLES, GameLibraryScanner::case_folded(title.trimmed()));
}

// The sources' shared state for one call: the platform seen at its start and the cancel flag.
class Scan {
public:
    explicit Scan(const GameLibraryScanner::Cancel& cancelled) : m_p(platform::current()), m_cancelled(cancelled) {}

    bool cancelled() const { return cancelledNow(m_cancelled); }
    const platform::Platform& p() const { return *m_p; }

    std::optional<std::string> readSmallFile(const std::string& path) const
    {
        // The size is asked first so that a huge file is not loaded at all. An unknown size is no
        // reason to refuse; the bytes actually read are measured again below, which also covers a
        // file that grew in between.
        const auto size = m_p->files->fileSize(path);
        if (size && *size > GameLibraryScanner::MAX_FILE_BYTES)
            return std::nullopt;
        auto bytes = m_p->files->readFile(path);
        if (!bytes || bytes->size() > GameLibraryScanner::MAX_FILE_BYTES)
            return std::nullopt;
        return std::move(*bytes);
    }

    std::string expandPercent(const std::string& text) const
    {
        return wp::expandPercent(text, wp::lookupIn(*m_p->env));
    }

    std::string bestExe(const std::string& folder, const std::vector<std::string>& hints) const;
    GameList steam() const;
    GameList epic() const;
    GameList registered() const;

private:
    // Shared ownership keeps this platform alive for the whole scan, even if another one is
    // installed meanwhile.
    std::shared_ptr<const platform::Platform> m_p;
    // A reference, not a copy: the caller's callback has to outlive the Scan. Every Scan here is a
    // local or a temporary inside the call that received the callback.
    const GameLibraryScanner::Cancel& m_cancelled;
};

// Picks the executable most likely to be the game itself: walks the folder up to four levels deep,
// filters out helper programs by name and keeps the file with the highest score. Returns empty
// text if the folder is unusable, nothing qualifies or the scan is cancelled.
std::string Scan::bestExe(const std::string& folder, const std::vector<std::string>& hints) const
{
    if (folder.empty())
        return {};
    const auto& fs = *m_p->files;
    const std::string expanded = wp::expandFull(folder, wp::lookupIn(*m_p->env));
    // Tested before the path is made absolute, because that step would turn a relative folder into
    // one below the current directory and so let it pass.
    if (!isInstallFolder(expanded))
        return {};
    const std::string root = wp::absolute(expanded, m_p->env->currentDirectory());
    if (!fs.isDirectory(root))
        return {};

    std::vector<std::string> normalizedHints;
    for (const auto& hint : hints)
        if (!hint.empty())
            normalizedHints.push_back(GameLibraryScanner::normalized(hint));

    // An excluded name anywhere in the root's own path rules out every file below it;
    // excluded folders below the root are never entered, so checking the root is enough.
    bool rootExcluded = false;
    {
        std::size_t start = 0;
        const std::string low = wp::foldCase(root);
        // Compares each whole part of the path, so a folder whose name merely contains an excluded
        // word does not count.
        while (start <= low.size() && !rootExcluded) {
            std::size_t end = low.find('\\', start);
            if (end == std::string::npos)
                end = low.size();
            rootExcluded =
                contains(GameLibraryScanner::EXCLUDED_PARTS, std::string_view(low).substr(start, end - start));
            start = end + 1;
        }
    }

    // Tuples compare from left to right: the higher score wins, then the larger file, then the
    // path that sorts later. The result therefore does not depend on the order in which the
    // folders are listed.
    std::tuple<long long, std::uint64_t, std::string> best{0, 0, std::string()};
    // Needed because scores can be negative; such a candidate would lose against the initial zero
    // although it is the only one.
    bool haveCandidate = false;
    std::vector<std::pair<std::string, int>> pending{{root, 0}};
    while (!pending.empty()) {
        if (cancelled())
            return {};
        auto [dir, depth] = std::move(pending.back());
        pending.pop_back();
        const auto listing = fs.list(dir);
        // A folder that cannot be read is passed over and the rest of the walk goes on.
        if (!listing)
            continue;
        // Folder names of this listing, folded, to answer "<stem>_Data exists" without
        // asking the file system again: names compare ignoring case, as on Windows.
        std::vector<std::string> folders;
        // Linked folders and junctions are collected here too: they are not entered, but they
        // still count as an existing data folder.
        for (const auto& entry : *listing)
            if (entry.type == EntryType::Directory || entry.type == EntryType::Junction
                || (entry.type == EntryType::Symlink && fs.isDirectory(wp::joinPlain(dir, entry.name))))
                folders.push_back(wp::foldCase(entry.name));
        for (const auto& entry : *listing) {
            const std::string path = wp::joinPlain(dir, entry.name);
            bool isFile = entry.type == EntryType::File || entry.type == EntryType::Other;
            if (entry.type == EntryType::Directory) {
                // Links and junctions are never entered; neither are dot folders and
                // auxiliary folders, nor anything past four levels.
                if (depth < 4 && !entry.name.empty() && entry.name[0] != '.'
                    && !contains(GameLibraryScanner::EXCLUDED_PARTS, wp::foldCase(entry.name)))
                    pending.emplace_back(path, depth + 1);
                continue;
            }
            // A link counts as a file unless it leads to a folder. A junction is neither, so the
            // next test skips it.
            if (entry.type == EntryType::Symlink)
                isFile = !fs.isDirectory(path);
            if (!isFile || rootExcluded)
                continue;
            const std::string low = wp::foldCase(entry.name);
            if (low.size() < 4 || low.compare(low.size() - 4, 4, ".exe") != 0)
                continue;
            // This table matches the whole file name, whereas the words below reject a file that
            // contains one anywhere in its name.
            if (contains(GameLibraryScanner::EXCLUDED_NAMES, low))
                continue;
            if (std::any_of(GameLibraryScanner::EXCLUDED_EXECUTABLE_WORDS.begin(),
                            GameLibraryScanner::EXCLUDED_EXECUTABLE_WORDS.end(),
                            [&](std::string_view word) { return has(low, word); }))
                continue;

            // A plain file's listing gives its size; a link's size is its target's.
            const std::uint64_t size = entry.type == EntryType::File ? entry.size : fs.fileSize(path).value_or(0);
            const std::string stem = wp::stem(entry.name);
            const std::string normalizedStem = GameLibraryScanner::normalized(stem);
            // The length of the longest hint that contains the file's stem or is contained in it,
            // both reduced to letters and digits. For the title Portal 2 the hint is portal2, and
            // Portal.exe as well as Portal2.exe give 7.
            std::size_t match = 0;
            // A title without Latin letters or digits is reduced to nothing and would match every
            // file, so it is skipped.
            for (const auto& h : normalizedHints)
                if (!h.empty() && (has(normalizedStem, h) || has(h, normalizedStem)))
                    match = std::max(match, h.size());
            const std::string lowPath = wp::foldCase(path);
            // Looks at the whole path, folders included. A word in the root's own path lowers all
            // candidates equally and so does not change which one wins.
            long long penalty = has(lowPath, "launcher") ? 200 : 0;
            if (has(lowPath, "_data\\plugins") || has(lowPath, "\\plugins\\") || has(lowPath, "\\service\\"))
                penalty += 180;
            // Unity games keep their data in a folder named after the executable, so Game.exe
            // beside Game_Data is a strong sign of the real game and earns 320 points.
            const std::string dataFolder = wp::foldCase(stem + "_Data");
            const bool hasData = std::find(folders.begin(), folders.end(), dataFolder) != folders.end();
            const long long unityBonus = hasData ? 320 : 0;
            // One point for each full MiB, capped at 180, so a 250 MiB file gets 180 and sheer
            // size cannot outweigh the other signs without limit.
            const long long mebibytes = static_cast<long long>(std::min<std::uint64_t>(size / 1048576u, 180u));
            // With a match of 7, a 10 MiB file one level down scores 140 + 0 + 10 - 3 = 147. A 2
            // MiB file beside it with the same match but launcher in its path gets 140 + 2 - 3 -
            // 200 = -61.
            const long long score = 20 * static_cast<long long>(match) + unityBonus + mebibytes - 3LL * depth - penalty;
            // std::string compares bytes unsigned, which for UTF-8 is code-point order.
            std::tuple<long long, std::uint64_t, std::string> candidate{score, size, path};
            if (!haveCandidate || candidate > best) {
                best = std::move(candidate);
                haveCandidate = true;
            }
        }
    }
    return std::get<2>(best);
}

// Works in two passes: first the Steam folders and their library lists give the set of libraries,
// then each library's app manifests give the games.
GameList Scan::steam() const
{
    const auto& fs = *m_p->files;
    // Distinct texts, letter case included, in the order first seen.
    auto addDistinct = [](std::vector<std::string>& list, std::string value) {
        if (std::find(list.begin(), list.end(), value) == list.end())
            list.push_back(std::move(value));
    };

    std::vector<std::string> roots;
    // A variable that stays unexpanded leaves a text without a drive, which isInstallFolder
    // rejects in the loop below.
    addDistinct(roots, expandPercent("%ProgramFiles(x86)%\\Steam"));
    addDistinct(roots, expandPercent("%ProgramFiles%\\Steam"));
    const std::pair<Hive, const char*> keys[] = {{Hive::CurrentUser, "Software\\Valve\\Steam"},
                                                 {Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam"}};
    for (const auto& [hive, key] : keys) {
        for (const char* name : {"SteamPath", "InstallPath"}) {
            std::string value = GameLibraryScanner::_reg_value(hive, key, name);
            if (value.empty())
                continue;
            // Slashes are unified and the path normalized before the comparison, so the same
            // folder written with either slash is added once.
            std::replace(value.begin(), value.end(), '/', '\\');
            addDistinct(roots, wp::normalize(value));
        }
    }

    // Texts that differ only in letter case (the registry's lower-case SteamPath beside the
    // installed spelling) name one folder, and the discovery's merge folds the entries found
    // under each; such a folder is read and walked once, under the text seen first. Texts that
    // reach different host folders (a case-sensitive host can hold both) are each walked.
    std::set<std::pair<std::string, std::string>> seen;
    auto firstVisit = [&](const std::string& folder) {
        return seen.emplace(wp::comparisonKey(folder), fs.toHost(folder)).second;
    };

    std::vector<std::string> libraries;
    for (const auto& root : roots) {
        if (cancelled())
            return {};
        if (!isInstallFolder(root) || !fs.isDirectory(root))
            continue;
        // The Steam folder is a library itself and is added even if its list cannot be read. This
        // happens before the visit check; a second spelling is filtered out in the pass over the
        // libraries.
        addDistinct(libraries, root);
        if (!firstVisit(root))
            continue;  // the same library list, read already
        const auto text = readSmallFile(wp::joinPlain(wp::joinPlain(root, "steamapps"), "libraryfolders.vdf"));
        if (!text)
            continue;
        for (std::string value : libraryPathValues(dropInvalidUtf8(*text))) {
            std::string unescaped;
            // Backslashes are doubled in the list file; each pair becomes one, so D:\\Games turns
            // into D:\Games, and a single backslash is kept.
            for (std::size_t i = 0; i < value.size(); ++i) {
                unescaped.push_back(value[i]);
                if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\')
                    ++i;
            }
            addDistinct(libraries, wp::normalize(unescaped));
        }
    }

    // The first pass has marked the Steam folders as visited; without this reset their own games
    // would be skipped in the second.
    seen.clear();
    GameList result;
    for (const auto& library : libraries) {
        if (!firstVisit(library))
            continue;
        const std::string steamapps = wp::joinPlain(library, "steamapps");
        const auto listing = fs.list(steamapps);
        if (!listing)
            continue;
        for (const auto& entry : *listing) {
            if (cancelled())
                return {};
            if (entry.type == EntryType::Directory || !wp::matchPattern(entry.name, "appmanifest_*.acf"))
                continue;
            const auto text = readSmallFile(wp::joinPlain(steamapps, entry.name));
            if (!text)
                continue;
            const auto pairs = manifestPairs(dropInvalidUtf8(*text));
            const std::string name = valueOf(pairs, "name");
            const std::string installdir = valueOf(pairs, "installdir");
            // installdir becomes part of a path, so it has to stay below the common folder; a
            // manifest without a title or folder cannot give an entry.
            if (name.empty() || installdir.empty() || !isPlainFolderName(installdir))
                continue;
            const std::string folder = wp::joinPlain(wp::joinPlain(steamapps, "common"), installdir);
            // Both texts serve as hints, because an executable may be named after the title or
            // after the folder.
            const std::string exe = bestExe(folder, {name, installdir});
            if (exe.empty())
                continue;
            const std::string appid = valueOf(pairs, "appid");
            result.push_back(
                makeEntry(name, exe, "Steam", allDigits(appid) ? "steam://rungameid/" + appid : std::string()));
        }
    }
    return result;
}

// Reads one manifest per file. The executable named in the manifest is preferred, and the folder
// is searched only when that one cannot be used.
GameList Scan::epic() const
{
    const auto& fs = *m_p->files;
    const std::string folder = expandPercent("%ProgramData%\\Epic\\EpicGamesLauncher\\Data\\Manifests");
    GameList result;
    if (!isInstallFolder(folder))
        return result;
    const auto listing = fs.list(folder);
    if (!listing)
        return result;
    for (const auto& entry : *listing) {
        if (cancelled())
            return {};
        if (entry.type == EntryType::Directory || !wp::matchPattern(entry.name, "*.item"))
            continue;
        auto text = readSmallFile(wp::joinPlain(folder, entry.name));
        if (!text)
            continue;
        // Removes a leading UTF-8 byte order mark. A text shorter than three bytes compares
        // unequal and stays as it is.
        if (text->compare(0, 3, "\xEF\xBB\xBF") == 0)
            text->erase(0, 3);
        Json data;
        try {
            data = Json::parse(*text);
        } catch (const Json::exception&) {
            continue;
        }
        // One odd manifest is skipped alone; it never hides the other games.
        if (!data.is_object())
            continue;
        // A member of another type is treated like a missing one, so the reads below cannot throw
        // over it.
        auto text_member = [&](const char* key) -> std::optional<std::string> {
            const auto it = data.find(key);
            if (it == data.end() || !it->is_string())
                return std::nullopt;
            return it->get<std::string>();
        };
        const auto display = data.find("DisplayName");
        const auto appName = text_member("AppName");
        std::string title;
        // A DisplayName that is missing or counts as false falls back to AppName, while a filled
        // one that is not text discards the manifest.
        if (display != data.end() && json_truthy(*display)) {
            if (!display->is_string())
                continue;
            title = display->get<std::string>();
        } else if (appName) {
            title = *appName;
        }
        if (title.empty() || isNonGameTitle(QString::fromStdString(title)))
            continue;
        // An add-on names the game it belongs to; listing it would put its title on the
        // game's own executable.
        const auto mainGame = text_member("MainGameAppName");
        // A base game either leaves this member empty or names itself. If AppName is missing, a
        // filled member counts as different and the manifest is skipped.
        if (mainGame && !mainGame->empty() && mainGame != appName)
            continue;

        const std::string install = text_member("InstallLocation").value_or(std::string());
        std::string relative = text_member("LaunchExecutable").value_or(std::string());
        std::replace(relative.begin(), relative.end(), '/', '\\');
        std::string exe;
        if (!install.empty() && !relative.empty() && isInstallFolder(install)) {
            const std::string direct = wp::normalize(wp::joinPlain(install, relative));
            // The closing backslash makes this a test for a whole folder: without it, D:\Foo would
            // also accept D:\FooBar\x.exe. As direct is normalized first, a relative path that
            // climbs out with .. fails as well.
            const std::string inside = wp::comparisonKey(install) + "\\";
            const bool endsInExe = wp::equalsIgnoreCase(wp::extension(wp::fileName(direct)), ".exe");
            if (endsInExe && wp::comparisonKey(direct).rfind(inside, 0) == 0 && fs.isFile(direct))
                exe = direct;
        }
        // The search also runs when the install folder is empty; bestExe then returns empty text
        // and the game is left out.
        if (exe.empty()) {
            std::vector<std::string> hints{title};
            if (appName)
                hints.push_back(*appName);
            exe = bestExe(install, hints);
        }
        if (!exe.empty())
            result.push_back(makeEntry(title, exe, "Epic"));
    }
    return result;
}

GameList Scan::registered() const
{
    // The first fragment found decides, and the fragments are lower case to match the lowered
    // publisher: Ubisoft Entertainment becomes ubisoft entertainment and gets the label Ubisoft.
    static const std::pair<std::string_view, const char*> providers[] = {
        {"electronic arts", "EA"},    {"ea swiss", "EA"}, {"ubisoft", "Ubisoft"},   {"blizzard", "Battle.net"},
        {"activision", "Battle.net"}, {"gog", "GOG"},     {"rockstar", "Rockstar"}, {"riot", "Riot"}};
    // On 64-bit Windows, 32-bit programs register below WOW6432Node, so both machine lists are
    // read besides the user's own. A game found in more than one is merged by discover.
    const std::pair<Hive, const char*> locations[] = {
        {Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {Hive::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}};

    GameList result;
    for (const auto& [hive, location] : locations) {
        const auto subkeys = m_p->registry->subkeys(hive, location);
        if (!subkeys)
            continue;
        for (const auto& subkey : *subkeys) {
            if (cancelled())
                return {};
            const std::string key = std::string(location) + "\\" + subkey;
            const QString title =
                QString::fromStdString(GameLibraryScanner::_reg_value(hive, key, "DisplayName")).trimmed();
            const std::string publisher =
                QString::fromStdString(GameLibraryScanner::_reg_value(hive, key, "Publisher")).toLower().toStdString();
            const std::string install = GameLibraryScanner::_reg_value(hive, key, "InstallLocation");
            // InstallLocation is what bestExe searches, so an uninstall entry without it cannot
            // lead to an executable.
            if (title.isEmpty() || isNonGameTitle(title) || install.empty())
                continue;
            // The uninstall lists hold ordinary programs too; only publishers that contain a known
            // fragment go on to the much slower folder search.
            if (std::none_of(GameLibraryScanner::GAME_PUBLISHERS.begin(), GameLibraryScanner::GAME_PUBLISHERS.end(),
                             [&](std::string_view f) { return has(publisher, f); }))
                continue;
            const std::string exe = bestExe(install, {title.toStdString()});
            if (exe.empty())
                continue;
            // The label for a publisher that passed the filter but has no entry in providers.
            // discover treats it as the weakest label and lets a later entry replace it.
            const char* provider = "Windows";
            for (const auto& [fragment, label] : providers) {
                if (has(publisher, fragment)) {
                    provider = label;
                    break;
                }
            }
            result.push_back(makeEntry(title.toStdString(), exe, provider));
        }
    }
    return result;
}

}  // namespace

// Reduces a text to a form in which spelling variants meet: Half-Life 2 becomes halflife2. Other
// letters are dropped, so the result can be empty.
std::string GameLibraryScanner::normalized(const std::string& text)
{
    const std::string lower = QString::fromStdString(text).toLower().toStdString();
    std::string out;
    for (char c : lower)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(c);
    return out;
}

std::string GameLibraryScanner::case_folded(const QString& text)
{
    // Qt's own folding is one-to-one; going through upper case first gives the full
    // foldings ("ß" -> "SS" -> "ss") that the one-to-one table lacks.
    return text.toUpper().toLower().toStdString();
}

// Gives every readable value as text: a number in decimal, a list joined with line breaks. A
// missing value and any other type both give empty text, which the callers treat as absent.
std::string GameLibraryScanner::_reg_value(Hive root, const std::string& path, const std::string& name)
{
    const auto value = platform::current()->registry->query(root, path, name);
    if (!value)
        return {};
    if (value->isString())
        return value->text;
    if (value->isNumber())
        return std::to_string(value->number);
    if (value->type == platform::RegValue::Type::MultiSz) {
        std::string joined;
        for (const auto& s : value->strings)
            joined += (joined.empty() ? "" : "\n") + s;
        return joined;
    }
    return {};
}

std::string GameLibraryScanner::_best_exe(const std::string& folder, const std::vector<std::string>& hints,
                                          const Cancel& cancelled)
{
    // Each of these single calls creates its own Scan and so uses the platform current at that
    // moment; discover shares one Scan among its sources.
    return Scan(cancelled).bestExe(folder, hints);
}

GameList GameLibraryScanner::_steam_games(const Cancel& cancelled) { return Scan(cancelled).steam(); }
GameList GameLibraryScanner::_epic_games(const Cancel& cancelled) { return Scan(cancelled).epic(); }
GameList GameLibraryScanner::_registered_games(const Cancel& cancelled) { return Scan(cancelled).registered(); }

GameList GameLibraryScanner::discover(const Cancel& cancelled)
{
    const Scan scan(cancelled);
    GameList found;
    // The order matters for the merge below: of two entries for one executable the earlier usually
    // stays, so Steam and Epic come before the registry.
    for (auto source : {&Scan::steam, &Scan::epic, &Scan::registered}) {
        // A source that fails contributes nothing; the others still count.
        try {
            found += (scan.*source)();
        } catch (...) {
        }
        // A cancelled source returns an empty list, which looks like finding no games; this check
        // keeps the result from passing for a complete one.
        if (scan.cancelled())
            return {};
    }

    const std::string cwd = scan.p().env->currentDirectory();
    GameList merged;
    // Maps an executable's key to its index in merged. The indexes stay valid because merged only
    // grows at the end and is otherwise overwritten in place.
    std::unordered_map<std::string, qsizetype> position;
    for (auto& entry : found) {
        // Making the path absolute and taking its comparison key lets different spellings of one
        // executable meet in one entry.
        const std::string key = wp::comparisonKey(wp::absolute(entry.exe.toStdString(), cwd));
        const auto it = position.find(key);
        if (it == position.end()) {
            position.emplace(key, merged.size());
            merged.push_back(std::move(entry));
        } else if (merged[it->second].provider == QLatin1String("Windows")) {
            // The whole entry is replaced, title and launch text included. If one uninstall key
            // gave Windows and a later one GOG for the same file, the GOG entry remains.
            merged[it->second] = std::move(entry);
        }
    }

    std::vector<std::pair<std::string, qsizetype>> order;
    order.reserve(std::size_t(merged.size()));
    // The folded titles are computed once here instead of in every comparison of the sort.
    for (qsizetype i = 0; i < merged.size(); ++i)
        order.emplace_back(case_folded(merged[i].name), i);
    // A stable sort keeps games with equal titles in the order in which they were found, so
    // repeated scans with the same findings list them alike.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    GameList sorted;
    sorted.reserve(merged.size());
    for (const auto& [key, index] : order)
        sorted.push_back(std::move(merged[index]));
    return sorted;
}

}  // namespace zaruza
