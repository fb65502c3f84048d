#pragma once

#include "core/json_file.h"
#include "platform/sim/atomic_file.h"

#include <QString>

#include <optional>

namespace zaruza {

// Owns the gaming-session file beside the executable: where it lies, reading the record
// back, writing it safely and deleting it, and the lock that makes one copy of the program
// at a time the owner of a session. The record's meaning is the page's.
class GamingSessionStore {
public:
    enum class Lock { Taken, HeldElsewhere, Failed };

    // Deeper records are refused on both sides: the writer recurses per level.
    static constexpr int MAX_DEPTH = 512;

    GamingSessionStore();

    // The record, or nothing when the file is missing, unreadable, not strict UTF-8 JSON
    // (a byte-order mark included), too deeply nested, or not an object at the top level.
    std::optional<Json> load() const;
    // Writes the record through a temporary file of its own and one rename; the old file
    // stays whole on any failure, which is returned.
    WriteResult save(const Json& data) const;
    // Deletes the session file; a missing file is no failure.
    WriteResult clear() const;

    // The session lock: an advisory lock on the lock file beside the session file, held from
    // a session's start (or a recovery) until its record is cleared, and dropped by the
    // system when the holding program ends, however it ends. Taken also when this store
    // already holds it; `error` gets the reason of a failure.
    Lock lock(QString* error = nullptr);
    void unlock() { m_lock.release(); }
    bool holds_lock() const { return m_lock.held(); }
    // Whether another holder has the lock now (taken and given back at once when free).
    bool locked_elsewhere();

    QString lock_path() const;

    QString path;

private:
    platform::FileLock m_lock;
};

// Nesting depth of a value: 0 for a scalar, 1 for a flat object or array.
int json_depth(const Json& value);

}  // namespace zaruza
