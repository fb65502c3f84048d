#pragma once

// An in-memory registry with the real store's rules (names compare without regard to case
// and keep theirs; a value name is never split), plus refusals and a record of the writes.

#include "platform/registry.h"
#include "platform/sim/file_registry.h"

#include <mutex>
#include <optional>
#include <set>

namespace zaruza::platform::testing {

class FakeRegistry : public Registry {
public:
    struct Write {
        enum class Kind { Set, Delete } kind;
        Hive hive;
        std::string key, name, data;
    };

    void seed(Hive hive, const std::string& key, const std::string& name, const RegValue& value);
    // Every access to that key (letter case ignored) fails with AccessDenied.
    void denyAccess(Hive hive, const std::string& key);
    // Writes fail with this error while set.
    void failWrites(std::optional<Error> error);

    std::vector<Write> writes() const;

    Result<RegValue> query(Hive hive, const std::string& key, const std::string& name) const override;
    Status setString(Hive hive, const std::string& key, const std::string& name, const std::string& data) override;
    Status deleteValue(Hive hive, const std::string& key, const std::string& name) override;
    Result<std::vector<std::string>> subkeys(Hive hive, const std::string& key) const override;

private:
    std::optional<Error> refusal(Hive hive, const std::string& key) const;

    FileRegistry m_store{std::string()};
    mutable std::mutex m_mutex;
    std::set<std::string> m_denied;
    std::optional<Error> m_writeError;
    std::vector<Write> m_writes;
};

}  // namespace zaruza::platform::testing
