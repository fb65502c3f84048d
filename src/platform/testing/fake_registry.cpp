/*
 * Puts refusals, scripted write errors and a write log in front of an in-memory store. Each access
 * first asks refusal(); writes are then logged, may fail with the scripted error, and otherwise
 * reach the store. The mutex guards the script and the log and is released before the store is
 * called.
 */
#include "platform/testing/fake_registry.h"

#include "platform/winpath.h"

namespace zaruza::platform::testing {

namespace {
// Gives equal ids to spellings of one key that differ in letter case or trailing backslashes:
// "Software\App\" and "software\app" match within the same hive.
std::string keyId(Hive hive, std::string key)
{
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    return winpath::foldCase(std::string(hiveName(hive)) + "\\" + key);
}
}  // namespace

// Goes straight to the store, so it works on denied keys, ignores failWrites() and is not logged.
void FakeRegistry::seed(Hive hive, const std::string& key, const std::string& name, const RegValue& value)
{
    (void)m_store.setValue(hive, key, name, value);
}

void FakeRegistry::denyAccess(Hive hive, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_denied.insert(keyId(hive, key));
}

void FakeRegistry::failWrites(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_writeError = std::move(error);
}

std::vector<FakeRegistry::Write> FakeRegistry::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::optional<Error> FakeRegistry::refusal(Hive hive, const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    // Matches the exact key; keys below a denied one stay accessible.
    if (m_denied.count(keyId(hive, key)))
        return Error::accessDenied("access to registry key is denied", 5);
    return std::nullopt;
}

Result<RegValue> FakeRegistry::query(Hive hive, const std::string& key, const std::string& name) const
{
    if (auto e = refusal(hive, key))
        return *e;
    return m_store.query(hive, key, name);
}

Status FakeRegistry::setString(Hive hive, const std::string& key, const std::string& name, const std::string& data)
{
    if (auto e = refusal(hive, key))
        return *e;
    {
        std::lock_guard lock(m_mutex);
        // Logged before the scripted error is returned, so writes() includes failed attempts but
        // not those to denied keys.
        m_writes.push_back({Write::Kind::Set, hive, key, name, data});
        if (m_writeError)
            return *m_writeError;
    }
    return m_store.setString(hive, key, name, data);
}

Status FakeRegistry::deleteValue(Hive hive, const std::string& key, const std::string& name)
{
    if (auto e = refusal(hive, key))
        return *e;
    {
        // Locking again is fine here, as refusal() has already released the mutex.
        std::lock_guard lock(m_mutex);
        m_writes.push_back({Write::Kind::Delete, hive, key, name, {}});
        if (m_writeError)
            return *m_writeError;
    }
    return m_store.deleteValue(hive, key, name);
}

Result<std::vector<std::string>> FakeRegistry::subkeys(Hive hive, const std::string& key) const
{
    if (auto e = refusal(hive, key))
        return *e;
    return m_store.subkeys(hive, key);
}

}  // namespace zaruza::platform::testing
