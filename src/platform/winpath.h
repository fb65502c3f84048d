#pragma once

// Windows path rules as pure text operations: the program keeps Windows-form paths
// ("C:\Users\me\AppData\Local\Temp") everywhere; only backends map them to host paths.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zaruza::platform {

class Environment;

namespace winpath {

using Lookup = std::function<std::optional<std::string>(const std::string& name)>;
Lookup lookupIn(const Environment& env);

// (drive, rest): "C:" for a drive letter, "\\server\share" for a network path, else "".
std::pair<std::string, std::string> splitDrive(std::string_view path);
// True for a path that starts with a separator after its drive ("C:\x", "\x", "\\srv\s\x").
bool isRooted(std::string_view path);
// Drive plus root separator: "C:\" for "C:\Users\me"; "\" for a rooted path without a
// drive; "" for a relative path.
std::string driveRoot(std::string_view path);

// Joins the way Windows does: one "\" between parts, none after a part already ending in
// "\" or "/"; a rooted or drive-qualified right part replaces what came before.
std::string join(std::string_view left, std::string_view right);
template <class... More>
std::string join(std::string_view a, std::string_view b, std::string_view c, More&&... more)
{
    return join(join(a, b), c, std::forward<More>(more)...);
}
// Only the plain rule: one "\" between the two unless the left part ends in "\" or "/" or
// is empty.
std::string joinPlain(std::string_view left, std::string_view right);

// True for a name that is one path component: not empty, not "." or "..", and free of
// "\", "/", NUL and the characters "<>:\"|?*" that no Windows name may hold. A listed name
// that is not one would climb out of its folder, or loop back up, once joined and resolved.
bool isComponent(std::string_view name);
// `name` joined onto `folder` by the plain rule; none when `name` is not one path component.
std::optional<std::string> joinComponent(std::string_view folder, std::string_view name);

// "/" becomes "\", repeated separators collapse (a network prefix keeps its two), "."
// components go, ".." removes the component before it, a trailing separator goes except
// after a drive root. An empty result is ".". Letter case is unchanged.
std::string normalize(std::string_view path);
// Relative to `cwd` (itself absolute), then normalised. A rooted path without a drive
// takes the drive of `cwd`.
std::string absolute(std::string_view path, std::string_view cwd);

// Part after the last "\" or "/" (and after a drive's colon).
std::string fileName(std::string_view path);
// Everything before the last separator, with the drive root kept ("C:\" for "C:\a").
std::string dirName(std::string_view path);
// File name without its last extension ("My.Game.exe" -> "My.Game"; ".profile" stays).
std::string stem(std::string_view name);
// Last extension with its dot (".exe"), or "".
std::string extension(std::string_view name);

// Lower case, locale-independent, on UTF-8 text (ASCII, Latin, Greek and Cyrillic letters).
std::string foldCase(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// Comparison form of a path: normalised, lower-cased.
std::string comparisonKey(std::string_view path);

// "%NAME%" replaced by the variable's value; an unset variable or an unclosed "%" stays as
// written.
std::string expandPercent(std::string_view text, const Lookup& lookup);
// "%NAME%", "$NAME" (ASCII letters, digits, "_", "-") and "${NAME}"; "%%" gives "%", "$$"
// gives "$"; text between single quotes is copied unexpanded, quotes included (an unclosed
// quote protects the rest). Unset or unclosed references stay as written.
std::string expandFull(std::string_view text, const Lookup& lookup);

// File-name pattern, letter case ignored: "*" any text, "?" one character, "[seq]" and
// "[!seq]" character sets; "/" and "\" count as the same character.
bool matchPattern(std::string_view name, std::string_view pattern);

// One argument quoted by the usual Windows command-line rules (for display and for a
// native backend building a command line).
std::string quoteArgument(std::string_view arg);

}  // namespace winpath
}  // namespace zaruza::platform
