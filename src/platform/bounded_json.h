#pragma once

// Parsing JSON read from files that anyone may have written: a value nested without end
// would exhaust the stack of every recursive walk over it (copying, comparing, writing), so
// such text is refused before any value is built.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace zaruza::platform {

// Deepest nesting of arrays and objects accepted; a top-level array counts as one.
inline constexpr std::size_t kMaxJsonDepth = 512;
// Largest JSON file read.
inline constexpr std::size_t kMaxJsonFileBytes = 16 * 1024 * 1024;

// True when `text` is strict JSON (UTF-8, no comments) nested no deeper than `maxDepth`.
// Decided in one pass that builds nothing.
bool isBoundedJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// The value of `text`, or none when it is not strict JSON or is nested deeper than
// kMaxJsonDepth.
std::optional<nlohmann::ordered_json> parseBoundedJson(std::string_view text);

}  // namespace zaruza::platform
