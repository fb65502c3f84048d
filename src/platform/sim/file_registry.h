#pragma once

// A registry kept in one JSON file. The whole store lives in memory; every change is written
// through to the file at once (write to a fresh uniquely named temporary file beside it,
// flush to disk, rename over the file), so a writer killed midway leaves the previous file
// whole. Safe to use from several threads: readers share a lock, a writer holds it alone.
// Writers in several processes take an advisory lock on "<file>.lock" around each change and
// start from the file as it is then, so no one's change is lost.
//
// File form (keys in any letter case, kept as written):
//   {
//     "HKEY_CURRENT_USER\\Software\\Valve\\Steam": {
//       "values": {
//         "SteamPath": "C:\\Program Files (x86)\\Steam",           (REG_SZ)
//         "Version": 5,                                             (REG_DWORD)
//         "Home": {"type": "REG_EXPAND_SZ", "data": "%USERPROFILE%"}
//       }
//     },
//     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked": {"denied": true}
//   }
// A key that is listed exists together with every key above it. "denied" makes the key
// refuse every access with AccessDenied. REG_MULTI_SZ data is an array of strings,
// REG_QWORD a number, REG_BINARY a text of hexadecimal digits.

#include "platform/registry.h"

#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace zaruza::platform {

class FileRegistry : public Registry {
public:
    // An empty path keeps the store in memory only. A file that does not exist is an empty
    // registry. A file that cannot be read or parsed makes every call fail with OsError, and
    // nothing is ever written over it, so its contents are not lost.
    explicit FileRegistry(std::string filePath);

    Result<RegValue> query(Hive hive, const std::string& key, const std::string& name) const override;
    Status setString(Hive hive, const std::string& key, const std::string& name, const std::string& data) override;
    Status deleteValue(Hive hive, const std::string& key, const std::string& name) override;
    Result<std::vector<std::string>> subkeys(Hive hive, const std::string& key) const override;

    // Any value type, for seeding a store.
    Status setValue(Hive hive, const std::string& key, const std::string& name, const RegValue& value);

    const std::string& filePath() const { return m_path; }

private:
    struct Key {
        std::string path;  // full path as written, hive name first
        std::vector<std::pair<std::string, RegValue>> values;
        bool denied = false;
    };
    using Keys = std::map<std::string, Key>;  // by folded full path

    // What identifies one version of the file: a rename or any rewrite changes it.
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::string& path);

    Status load() const;
    // Reads the file again when something else (another copy of the program, a script, a
    // test) has replaced it since this store last read or wrote it.
    void refresh() const;
    Status persist(const Keys& keys) const;
    Status change(Hive hive, const std::string& key, const std::function<Status(Key&)>& edit);

    std::string m_path;
    mutable std::shared_mutex m_mutex;
    mutable Keys m_keys;
    mutable std::string m_damage;  // why the file could not be loaded; empty when it could
    mutable Stamp m_stamp;
};

}  // namespace zaruza::platform
