#pragma once

#include "core/json_file.h"

#include <QString>

#include <optional>

namespace zaruza {

// Owns the gaming-session file beside the executable: where it lies, reading the record
// back, writing it safely and deleting it. The record's meaning is the page's.
class GamingSessionStore {
public:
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

    QString path;
};

// Nesting depth of a value: 0 for a scalar, 1 for a flat object or array.
int json_depth(const Json& value);

}  // namespace zaruza
