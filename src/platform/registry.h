#pragma once

// The Windows registry as the program sees it: typed values under keys of the current-user
// and local-machine hives. Key and value names compare without regard to letter case and keep
// the case they were created with. A value name is one whole name, never split at "\" (the
// GPU-preference key names its values by full executable paths).

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zaruza::platform {

enum class Hive { CurrentUser, LocalMachine };

// "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE".
const char* hiveName(Hive hive);

struct RegValue {
    enum class Type { Sz, ExpandSz, MultiSz, Dword, Qword, Binary };
    Type type = Type::Sz;
    std::string text;  // Sz, ExpandSz (an expandable string is never expanded)
    std::vector<std::string> strings;  // MultiSz
    std::uint64_t number = 0;  // Dword, Qword
    std::vector<std::uint8_t> bytes;  // Binary

    static RegValue string(std::string s);
    static RegValue expandString(std::string s);
    static RegValue dword(std::uint32_t n);
    static RegValue qword(std::uint64_t n);

    bool isString() const { return type == Type::Sz || type == Type::ExpandSz; }
    bool isNumber() const { return type == Type::Dword || type == Type::Qword; }
    bool operator==(const RegValue&) const = default;
};

// Windows' registry type names ("REG_SZ", ...).
const char* regTypeName(RegValue::Type type);

class Registry {
public:
    virtual ~Registry();

    // NotFound when the key or the value does not exist; AccessDenied, InvalidArgument or
    // OsError for everything else, so callers can tell "absent" from "unreadable".
    virtual Result<RegValue> query(Hive hive, const std::string& key, const std::string& name) const = 0;

    // Creates the key (and the keys above it) when needed; replaces data and type.
    virtual Status setString(Hive hive, const std::string& key, const std::string& name, const std::string& data) = 0;

    // Creates the key when needed, like opening it for writing does; a value that does not
    // exist is no error.
    virtual Status deleteValue(Hive hive, const std::string& key, const std::string& name) = 0;

    // Names of the key's direct subkeys, in their own letter case, sorted without regard to
    // case (the order an enumeration by index gives). NotFound when the key does not exist.
    virtual Result<std::vector<std::string>> subkeys(Hive hive, const std::string& key) const = 0;
};

}  // namespace zaruza::platform
