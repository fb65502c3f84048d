#pragma once

// The background-app tables of the Cleaner: process names in lower case.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zaruza::cleaner_tables {

using LabelMap = std::unordered_map<std::string, std::string>;  // process name -> label
using NameSet = std::unordered_set<std::string>;

// The close map of a profile ("soft", "recommended", "extreme"); none for any other mode.
std::optional<LabelMap> close_map(std::string_view mode);
// Windows, security, drivers, anti-cheat, launchers, chat and the program itself: never
// closed under any profile.
const NameSet& never_closed();
// Launchers, their helpers and voice chat: never taken for a running game.
const NameSet& never_games();
// Fragments of game-library folders, each with a backslash on both sides.
const std::vector<std::string>& game_markers();

}  // namespace zaruza::cleaner_tables
