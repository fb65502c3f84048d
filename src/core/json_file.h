#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace zaruza {

using Json = nlohmann::ordered_json;

// Outcome of a write: ok, or the system's message.
struct WriteResult {
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
};

// Parses a whole file as strict UTF-8 JSON. A missing or unreadable file, anything but a
// regular file, a file over 16 MiB, a byte-order mark, bytes that are not UTF-8, text that
// is not JSON and nesting deeper than 512 all give nullopt.
std::optional<Json> read_json_file(const QString& path);

// The program's file format: two-space indent, CR LF line breaks, no final line break,
// non-ASCII written as UTF-8 (never as \u escapes).
QByteArray to_json_text(const Json& value);

// Writes bytes to a temporary file of this write's own beside `target` (created exclusively,
// never another writer's), checks that every byte arrived, flushes and syncs, closes, then
// renames it over `target` in one step and flushes the folder. On any failure that file is
// removed and `target` is untouched; two copies of the program saving one file at once leave
// the last complete write.
WriteResult write_file_atomically(const QString& target, const QByteArray& bytes);

// Truth value of a JSON value as the settings' readers take it: false, null, 0, "", [] and
// {} are false, everything else true.
bool json_truthy(const Json& value);

}  // namespace zaruza
