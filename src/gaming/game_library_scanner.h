#pragma once

#include "gaming/game_entry.h"

#include "platform/registry.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zaruza {

// Finds the installed games (Steam libraries, Epic launcher manifests, uninstall entries of
// known publishers) with the executable that starts each. Only reads the file system and
// the registry, touches no widget, keeps no state: safe on a background thread.
class GameLibraryScanner {
public:
    // Asked per folder and per manifest; true makes the scan stop early.
    using Cancel = std::function<bool()>;

    static constexpr std::array<std::string_view, 14> EXCLUDED_PARTS{
        "_commonredist", "battleye", "crash",           "directx",  "easyanticheat", "installer", "prereq",
        "prerequisite",  "redist",   "redistributable", "reporter", "support",       "uninstall", "vcredist"};
    static constexpr std::array<std::string_view, 9> EXCLUDED_NAMES{"crashreporter.exe",
                                                                    "dxsetup.exe",
                                                                    "setup.exe",
                                                                    "unins000.exe",
                                                                    "uninstall.exe",
                                                                    "unitycrashhandler32.exe",
                                                                    "unitycrashhandler64.exe",
                                                                    "vc_redist.x64.exe",
                                                                    "vc_redist.x86.exe"};
    static constexpr std::array<std::string_view, 10> EXCLUDED_EXECUTABLE_WORDS{
        "unins",  "crash",    "report",         "benchmark", "server",
        "editor", "vconsole", "versionservice", "mod mode",  "configtool"};
    static constexpr std::array<std::string_view, 8> NON_GAME_TITLES{
        "battle.net", "discord",        "ea app", "gog galaxy", "redlauncher", "rockstar games launcher",
        "steam",      "ubisoft connect"};
    static constexpr std::array<std::string_view, 10> GAME_PUBLISHERS{
        "electronic arts", "ea swiss", "ubisoft",    "blizzard", "activision", "gog",
        "cd projekt",      "rockstar", "riot games", "bethesda"};

    // Library files larger than this count as unreadable.
    static constexpr std::uint64_t MAX_FILE_BYTES = 4u * 1024u * 1024u;

    GameLibraryScanner() = delete;

    // Every source's games, one entry per executable, sorted by case-folded name. A source
    // that fails is left out whole; a cancelled scan gives an empty list.
    static GameList discover(const Cancel& cancelled = {});

    // The executable that starts the game installed in `folder`, or "" when the folder is
    // empty, relative, a drive root, not an existing folder, or holds no candidate.
    static std::string _best_exe(const std::string& folder, const std::vector<std::string>& hints = {},
                                 const Cancel& cancelled = {});

    static GameList _steam_games(const Cancel& cancelled = {});
    static GameList _epic_games(const Cancel& cancelled = {});
    static GameList _registered_games(const Cancel& cancelled = {});

    // One registry value as text (numbers in decimal); "" on any error.
    static std::string _reg_value(platform::Hive root, const std::string& path, const std::string& name);

    // Text lower-cased (full Unicode rules) and stripped to ASCII letters and digits.
    static std::string normalized(const std::string& text);
    // Full Unicode case folding ("Straße" -> "strasse"), as UTF-8.
    static std::string case_folded(const QString& text);
};

}  // namespace zaruza
