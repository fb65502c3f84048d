/*
 * Keeps registry keys in memory and mirrors them in a JSON file that other processes may also
 * write. The keys sit in an ordered map under their case-folded full path, so all keys below
 * another form one run, while each entry keeps the spelling to show. Reads reload the file if its
 * stamp differs, then look up under a shared lock. Writes take the mutex, then the lock file,
 * reload if needed, edit a copy, save it and only then adopt it. A file that fails to load blocks
 * both, so it is not overwritten. An empty path means memory only.
 */
#include "platform/sim/file_registry.h"

#include "platform/bounded_json.h"
#include "platform/sim/atomic_file.h"
#include "platform/winpath.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaruza::platform {

namespace {

using Json = nlohmann::ordered_json;

std::string fold(const std::string& s) { return winpath::foldCase(s); }

// Strict UTF-8 check, needed because the JSON writer throws on malformed text. It decodes each
// sequence to its code point: C3 A9 starts with 3, then (3 << 6) | 0x29 gives 0xE9. A NUL byte
// passes here and is left to refuseNul.
bool validUtf8(const std::string& s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which would otherwise read past the end on a sequence
        // cut short.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses code points written longer than needed (C0 80 decodes to 0 in two bytes), values
        // above 0x10FFFF and the UTF-16 surrogates.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Gives one part more than there are backslashes, keeping empty ones: "A\\B" yields "A", "" and
// "B", and an empty key yields one empty part. fullPath relies on this to spot doubled
// backslashes.
std::vector<std::string> splitKey(const std::string& key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto pos = key.find('\\', start);
        parts.push_back(key.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos)
            break;
        start = pos + 1;
    }
    return parts;
}

// Full key path "HKEY_...\A\B" for a key below a hive; a trailing "\" is dropped, an empty
// component (leading or doubled "\") is refused.
Result<std::string> fullPath(Hive hive, const std::string& key)
{
    std::string rest = key;
    if (!rest.empty() && rest.back() == '\\')
        rest.pop_back();
    // An empty key, or a lone backslash, names the hive itself.
    if (rest.empty())
        return std::string(hiveName(hive));
    if (auto s = refuseNul({rest}); !s.ok())
        return s.error();
    if (!validUtf8(rest))
        return Error::invalidArgument("the key name is not valid text");
    for (const auto& part : splitKey(rest)) {
        if (part.empty())
            return Error::invalidArgument("invalid key name: " + key);
    }
    return std::string(hiveName(hive)) + "\\" + rest;
}

std::string hexOf(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Appends to `out` as it goes, so bytes may already be there when a later digit fails; the caller
// passes a local value and drops it then. "0aFF" gives 10 and 255.
bool bytesOf(const std::string& hex, std::vector<std::uint8_t>& out)
{
    if (hex.size() % 2)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// Strings and DWORDs are written as bare JSON values and the other types as a type and data pair.
// A QWORD needs the pair even when small: a bare 5 would be read back as a DWORD.
Json valueToJson(const RegValue& v)
{
    switch (v.type) {
    case RegValue::Type::Sz:
        return v.text;
    case RegValue::Type::Dword:
        return v.number;
    case RegValue::Type::ExpandSz:
        return Json{{"type", regTypeName(v.type)}, {"data", v.text}};
    case RegValue::Type::MultiSz:
        return Json{{"type", regTypeName(v.type)}, {"data", v.strings}};
    case RegValue::Type::Qword:
        return Json{{"type", regTypeName(v.type)}, {"data", v.number}};
    case RegValue::Type::Binary:
        return Json{{"type", regTypeName(v.type)}, {"data", hexOf(v.bytes)}};
    }
    return v.text;
}

// Reads what valueToJson writes, and also accepts the pair form for REG_SZ and REG_DWORD. `out` is
// assigned only just before returning true, so a refused value leaves it as it was.
bool valueFromJson(const Json& j, RegValue& out)
{
    if (j.is_string()) {
        out = RegValue::string(j.get<std::string>());
        return true;
    }
    // A bare number picks its type by size: 4294967295 becomes a DWORD, 4294967296 a QWORD.
    // Negative and fractional numbers are not unsigned and end up refused.
    if (j.is_number_unsigned()) {
        const auto n = j.get<std::uint64_t>();
        out = n <= 0xFFFFFFFFull ? RegValue::dword(static_cast<std::uint32_t>(n)) : RegValue::qword(n);
        return true;
    }
    // The contains() tests come first because indexing a const JSON object with a missing member
    // is undefined. Exactly two members are allowed, so an extra one is refused rather than lost
    // at the next save.
    if (!j.is_object() || !j.contains("type") || !j.contains("data") || !j["type"].is_string() || j.size() != 2)
        return false;
    const std::string type = j["type"].get<std::string>();
    const Json& data = j["data"];
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        if (!data.is_string())
            return false;
        out = type == "REG_SZ" ? RegValue::string(data.get<std::string>())
                               : RegValue::expandString(data.get<std::string>());
        return true;
    }
    if (type == "REG_DWORD" || type == "REG_QWORD") {
        if (!data.is_number_unsigned())
            return false;
        const auto n = data.get<std::uint64_t>();
        // An explicit REG_DWORD that does not fit 32 bits is refused, not widened or cut.
        if (type == "REG_DWORD" && n > 0xFFFFFFFFull)
            return false;
        out = type == "REG_DWORD" ? RegValue::dword(static_cast<std::uint32_t>(n)) : RegValue::qword(n);
        return true;
    }
    if (type == "REG_MULTI_SZ") {
        if (!data.is_array())
            return false;
        RegValue v;
        v.type = RegValue::Type::MultiSz;
        for (const auto& s : data) {
            if (!s.is_string())
                return false;
            v.strings.push_back(s.get<std::string>());
        }
        out = std::move(v);
        return true;
    }
    if (type == "REG_BINARY") {
        if (!data.is_string())
            return false;
        RegValue v;
        v.type = RegValue::Type::Binary;
        if (!bytesOf(data.get<std::string>(), v.bytes))
            return false;
        out = std::move(v);
        return true;
    }
    return false;
}

}  // namespace

FileRegistry::FileRegistry(std::string filePath) : m_path(std::move(filePath))
{
    if (!m_path.empty()) {
        // The stamp is taken before reading. If another process saves in between, the stored stamp
        // is the older one and the next refresh() loads again; the other order could hide that
        // change.
        m_stamp = stampOf(m_path);
        const Status loaded = load();
        if (!loaded.ok())
            m_damage = loaded.error().message;
    }
}

// Identifies the state of the file cheaply, without reading it. Device and inode matter as well as
// size and time, because a save renames a new file into place. When stat fails the default stamp
// is returned, so two failures in a row compare equal and cause no reload.
FileRegistry::Stamp FileRegistry::stampOf(const std::string& path)
{
    struct stat st {};
    Stamp stamp;
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    return stamp;
}

void FileRegistry::refresh() const
{
    if (m_path.empty())
        return;
    const Stamp now = stampOf(m_path);
    {
        // The usual case, an unchanged file, needs only the shared lock, so readers do not hold
        // each other up.
        std::shared_lock lock(m_mutex);
        if (now == m_stamp)
            return;
    }
    std::unique_lock lock(m_mutex);
    // Tested again because another thread may have loaded the same state between the two locks.
    if (now == m_stamp)
        return;
    m_stamp = now;
    const Status loaded = load();
    // The damage text follows each load, so a file that has been repaired becomes usable again
    // without a restart.
    m_damage = loaded.ok() ? std::string() : loaded.error().message;
}

// Replaces m_keys from the file. The caller must hold m_mutex exclusively, except in the
// constructor, and stores a failure in m_damage. On failure m_keys keeps its old content, which
// refusal() then keeps from being used.
Status FileRegistry::load() const
{
    auto read = readWholeFile(m_path, kMaxJsonFileBytes);
    if (!read.ok()) {
        // A missing file is an empty registry, not damage, so the first write can create it.
        if (read.kind() == ErrorKind::NotFound) {
            m_keys.clear();
            return okStatus();
        }
        return Error::osError("registry file " + m_path + " cannot be read: " + read.error().message,
                              read.error().osCode);
    }
    std::string text = std::move(*read);
    // Drops a UTF-8 byte order mark, which some editors put at the start of a file.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);

    const std::string damaged = "registry file " + m_path + " is damaged";
    const std::optional<Json> parsed = parseBoundedJson(text);
    if (!parsed || !parsed->is_object())
        return Error::osError(damaged);
    const Json& doc = *parsed;

    Keys keys;  // m_keys changes only once the whole file has been read
    for (const auto& [rawPath, body] : doc.items()) {
        const auto slash = rawPath.find('\\');
        const std::string hivePart = rawPath.substr(0, slash);
        // A path without a backslash is the hive itself and leaves `rest` empty, which fullPath
        // accepts.
        const std::string rest = slash == std::string::npos ? std::string() : rawPath.substr(slash + 1);
        Hive hive;
        if (fold(hivePart) == fold(hiveName(Hive::CurrentUser)))
            hive = Hive::CurrentUser;
        else if (fold(hivePart) == fold(hiveName(Hive::LocalMachine)))
            hive = Hive::LocalMachine;
        else
            return Error::osError(damaged + ": unknown hive in \"" + rawPath + "\"");
        auto path = fullPath(hive, rest);
        if (!path.ok() || !body.is_object())
            return Error::osError(damaged + ": bad key \"" + rawPath + "\"");

        // Paths that differ only in letter case fall into one entry. The first spelling is kept, a
        // denial in either one holds, and a later value replaces an earlier one of the same name.
        Key& entry = keys[fold(*path)];
        if (entry.path.empty())
            entry.path = *path;
        for (const auto& [member, content] : body.items()) {
            if (member == "denied" && content.is_boolean()) {
                entry.denied = entry.denied || content.get<bool>();
            } else if (member == "values" && content.is_object()) {
                for (const auto& [name, raw] : content.items()) {
                    RegValue value;
                    if (!valueFromJson(raw, value))
                        return Error::osError(damaged + ": bad value \"" + name + "\" in \"" + rawPath + "\"");
                    auto it = std::find_if(entry.values.begin(), entry.values.end(),
                                           [&](const auto& v) { return fold(v.first) == fold(name); });
                    if (it != entry.values.end())
                        it->second = std::move(value);
                    else
                        entry.values.emplace_back(name, std::move(value));
                }
            } else {
                // Unknown members and members of the wrong kind count as damage; if they were
                // skipped, the next save would silently drop them.
                return Error::osError(damaged + ": unexpected \"" + member + "\" in \"" + rawPath + "\"");
            }
        }
    }
    m_keys = std::move(keys);
    return okStatus();
}

// Writes the given keys, not m_keys, so that change() can save its copy before adopting it. Keys
// without values are written as empty objects, otherwise they would be gone after a reload.
Status FileRegistry::persist(const Keys& keys) const
{
    if (m_path.empty())
        return okStatus();
    Json doc = Json::object();
    for (const auto& [folded, key] : keys) {
        Json body = Json::object();
        if (key.denied)
            body["denied"] = true;
        if (!key.values.empty()) {
            Json values = Json::object();
            for (const auto& [name, value] : key.values)
                values[name] = valueToJson(value);
            body["values"] = std::move(values);
        }
        doc[key.path] = std::move(body);
    }
    std::string text;
    try {
        text = doc.dump(2, ' ', false);
    } catch (const std::exception& e) {
        return Error::invalidArgument(std::string("registry data cannot be written: ") + e.what());
    }
    text.push_back('\n');
    // load() reads no more than this limit, so a larger file would make the whole registry
    // unreadable. Refusing the change leaves the previous file in place.
    if (text.size() > kMaxJsonFileBytes)
        return Error::invalidArgument("registry data cannot be written: the file would grow beyond what is read back");
    // A newly created file is readable and writable by its owner only.
    return writeFileAtomically(m_path, text, 0600);
}

namespace {

// Does the key exist: listed itself, or some listed key lies below it. A hive always exists.
template <class Keys>
bool exists(const Keys& keys, const std::string& folded)
{
    if (folded.find('\\') == std::string::npos)
        return true;
    if (keys.count(folded))
        return true;
    // The trailing backslash keeps a mere name prefix from matching: with only Soft\App listed,
    // Soft exists but Sof does not. The first entry at or after the prefix settles it, as the map
    // is sorted.
    const std::string prefix = folded + "\\";
    auto it = keys.lower_bound(prefix);
    return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Why the key at `path` cannot be used: the file is damaged, the key is denied or, when
// `mustExist`, it does not exist. nullopt when it can be used.
template <class Keys>
std::optional<Error> refusal(const Keys& keys, const std::string& damage, const std::string& folded,
                             const std::string& path, bool mustExist)
{
    // Damage is checked before anything else, because the keys in memory may then no longer match
    // the file.
    if (!damage.empty())
        return Error::osError(damage);
    auto it = keys.find(folded);
    // The denied flag is looked up on this very key; a denied parent does not affect the keys
    // below it.
    if (it != keys.end() && it->second.denied)
        return Error::accessDenied("access to registry key " + path + " is denied", 5);
    if (mustExist && !exists(keys, folded))
        return Error::notFound("registry key " + path + " does not exist", 2);
    return std::nullopt;
}

// The value of that name, letter case aside; values.end() when there is none.
template <class Values>
auto findValue(Values& values, const std::string& name)
{
    const std::string folded = fold(name);
    return std::find_if(values.begin(), values.end(), [&](const auto& v) { return fold(v.first) == folded; });
}

// The path of a new key, spelt with the letter case of the keys that already exist on it.
template <class Keys>
std::string spelt(const Keys& keys, const std::string& path)
{
    const auto parts = splitKey(path);
    std::string out = parts[0];
    std::string folded = fold(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string childFolded = folded + "\\" + fold(parts[i]);
        std::string display = parts[i];
        auto it = keys.lower_bound(childFolded);
        if (it != keys.end()
            && (it->first == childFolded || it->first.compare(0, childFolded.size() + 1, childFolded + "\\") == 0)) {
            const auto existing = splitKey(it->second.path);
            if (existing.size() > i)
                display = existing[i];
        }
        out += "\\" + display;
        folded = childFolded;
    }
    return out;
}

}  // namespace

Result<RegValue> FileRegistry::query(Hive hive, const std::string& key, const std::string& name) const
{
    if (auto s = refuseNul({name}); !s.ok())
        return s.error();
    auto path = fullPath(hive, key);
    if (!path.ok())
        return path.error();
    // Must run before the shared lock is taken: refresh() locks the same mutex, which is not
    // recursive.
    refresh();
    std::shared_lock lock(m_mutex);
    const std::string folded = fold(*path);
    if (auto refused = refusal(m_keys, m_damage, folded, *path, true))
        return *refused;
    // A key may exist only through the keys below it and then has no entry of its own. It gets
    // past refusal() and ends in the missing value error, not the missing key one.
    if (auto it = m_keys.find(folded); it != m_keys.end()) {
        if (auto v = findValue(it->second.values, name); v != it->second.values.end())
            return v->second;
    }
    return Error::notFound("registry value \"" + name + "\" does not exist", 2);
}

namespace {

// An exclusive lock on "<file>.lock", so that the writers of one registry file (threads
// aside, other copies of the program) read, change and write it one after the other and none
// writes back a copy that misses another's change.
Status lockRegistryFile(FileLock& lock, const std::string& file)
{
    const auto folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (auto s = lock.lock(file + ".lock"); !s.ok())
        return Error{s.kind(), "cannot lock registry file " + file + ": " + s.error().message, s.error().osCode};
    return okStatus();
}

}  // namespace

// The common path of all writes. `edit` changes an entry in a copy of the keys, so a failing edit
// or save leaves memory as it was. The key need not exist beforehand.
Status FileRegistry::change(Hive hive, const std::string& key, const std::function<Status(Key&)>& edit)
{
    auto path = fullPath(hive, key);
    if (!path.ok())
        return path.error();
    // Held until the end, including the wait for the file lock, so readers of this object wait as
    // well. The file lock is declared later and is therefore released first.
    std::unique_lock lock(m_mutex);
    FileLock fileLock;
    if (!m_path.empty()) {
        if (auto locked = lockRegistryFile(fileLock, m_path); !locked.ok())
            return locked;
        // What another writer saved before the lock was taken is the base of this change.
        const Stamp now = stampOf(m_path);
        // refresh() cannot be called here, as it would lock m_mutex a second time; its steps are
        // repeated under the lock already held.
        if (now != m_stamp) {
            m_stamp = now;
            const Status loaded = load();
            m_damage = loaded.ok() ? std::string() : loaded.error().message;
        }
    }
    const std::string folded = fold(*path);
    if (auto refused = refusal(m_keys, m_damage, folded, *path, false))
        return *refused;

    Keys next = m_keys;
    const bool created = !m_keys.count(folded);
    Key& entry = next[folded];
    // Uses m_keys rather than `next`, where the new entry already stands with an empty path.
    if (created)
        entry.path = spelt(m_keys, *path);
    const auto before = entry.values;
    if (auto s = edit(entry); !s.ok())
        return s;
    // Writing back an equal value, or deleting an absent one from a listed key, leaves the file
    // alone. A new key is saved even when it has no values.
    if (!created && entry.values == before)
        return okStatus();
    if (auto s = persist(next); !s.ok())
        return s;
    m_keys = std::move(next);
    // Still under the file lock, so this is the stamp of our own save, and the next read does not
    // load it again.
    if (!m_path.empty())
        m_stamp = stampOf(m_path);
    return okStatus();
}

Status FileRegistry::setValue(Hive hive, const std::string& key, const std::string& name, const RegValue& value)
{
    if (auto s = refuseNul({name, value.text}); !s.ok())
        return s;
    if (auto s = refuseNul(value.strings); !s.ok())
        return s;
    // Checked before change() so that bad text is refused before any lock is taken, also for a
    // registry held only in memory.
    if (!validUtf8(name) || !validUtf8(value.text))
        return Error::invalidArgument("the registry value is not valid text");
    for (const auto& s : value.strings) {
        if (!validUtf8(s))
            return Error::invalidArgument("the registry value is not valid text");
    }
    return change(hive, key, [&](Key& entry) {
        if (auto v = findValue(entry.values, name); v != entry.values.end())
            v->second = value;  // the name keeps the case it was created with
        else
            entry.values.emplace_back(name, value);
        return okStatus();
    });
}

Status FileRegistry::setString(Hive hive, const std::string& key, const std::string& name, const std::string& data)
{
    return setValue(hive, key, name, RegValue::string(data));
}

Status FileRegistry::deleteValue(Hive hive, const std::string& key, const std::string& name)
{
    if (auto s = refuseNul({name}); !s.ok())
        return s;
    // A value that is not there is no error, as erasing nothing still succeeds.
    return change(hive, key, [&](Key& entry) {
        const std::string foldedName = fold(name);
        std::erase_if(entry.values, [&](const auto& v) { return fold(v.first) == foldedName; });
        return okStatus();
    });
}

Result<std::vector<std::string>> FileRegistry::subkeys(Hive hive, const std::string& key) const
{
    auto path = fullPath(hive, key);
    if (!path.ok())
        return path.error();
    refresh();
    std::shared_lock lock(m_mutex);
    const std::string folded = fold(*path);
    if (auto refused = refusal(m_keys, m_damage, folded, *path, true))
        return *refused;

    const std::string prefix = folded + "\\";
    // The number of parts in the parent's path is also the index of the child's name. For hive\A
    // it is 2, so a listed hive\A\B\C contributes "B" even if hive\A\B has no entry.
    const std::size_t depth = splitKey(*path).size();
    std::map<std::string, std::string> children;  // folded name -> name as written
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        const auto parts = splitKey(it->second.path);
        if (parts.size() > depth)
            children.emplace(fold(parts[depth]), parts[depth]);
    }
    std::vector<std::string> names;
    names.reserve(children.size());
    for (auto& [f, name] : children)
        names.push_back(std::move(name));
    return names;
}

}  // namespace zaruza::platform
