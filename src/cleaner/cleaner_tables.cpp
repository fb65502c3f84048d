/*
 * Supplies the fixed name tables that decide which processes the Cleaner may close, which it must
 * leave alone and which count as running games. The close map is built afresh for each call by
 * adding rows profile after profile, while the other tables are built once and handed out by const
 * reference. CleanerWorker folds a process name or path to lower case before looking it up, so an
 * entry with a capital letter would never match. The tables hold no other state and no order of
 * calls is needed.
 */
#include "cleaner/cleaner_tables.h"

namespace zaruza::cleaner_tables {

namespace {

// One entry of a close table: name is the lower-case key looked up, label is the text shown to the
// user. Several names may share a label, as the two Google Update processes do.
struct Row {
    const char* name;
    const char* label;
};

// Each profile closes what the one below it closes, and more; the three sets are disjoint.
constexpr Row SOFT_ROWS[] = {
    {"gupdate.exe", "Google Update"},
    {"gupdatem.exe", "Google Update"},
    {"adobearm.exe", "Adobe Updater"},
    {"jusched.exe", "Java Update Scheduler"},
    {"googlecrashhandler.exe", "Google Crash Handler"},
    {"googlecrashhandler64.exe", "Google Crash Handler"},
};

constexpr Row RECOMMENDED_ROWS[] = {
    {"onedrive.exe", "OneDrive"},
    {"dropbox.exe", "Dropbox"},
    {"googledrivesync.exe", "Google Drive"},
    {"googledrivefs.exe", "Google Drive"},
    {"teamviewer.exe", "TeamViewer"},
    {"teamviewer_service.exe", "TeamViewer Service"},
    {"skypebackgroundhost.exe", "Skype"},
    {"spotify.exe", "Spotify"},
    {"teams.exe", "Microsoft Teams"},
    {"ms-teams.exe", "Microsoft Teams"},
    {"phoneexperiencehost.exe", "Phone Link"},
    {"yourphone.exe", "Phone Link"},
    {"acrotray.exe", "Adobe Acrobat Tray"},
    {"adobegcclient.exe", "Adobe GC Client"},
    {"adobegcinvoker.exe", "Adobe GC Invoker"},
    {"armsvc.exe", "Adobe Update Service"},
};

// "Calcolatrice" and "Promemoria" stay Italian in every language.
constexpr Row EXTREME_ROWS[] = {
    {"gamebar.exe", "Xbox Game Bar"},
    {"xboxpcapp.exe", "Xbox"},
    {"widgets.exe", "Windows Widgets"},
    {"calculatorapp.exe", "Calcolatrice"},
    {"photos.exe", "Microsoft Photos"},
    {"video.ui.exe", "Video UI"},
    {"remindersserver.exe", "Promemoria"},
    {"peopleexperiencehost.exe", "People Experience"},
    {"epicwebhelper.exe", "Epic Games Web Helper"},
    {"battle.net.exe", "Battle.net"},
    {"agent.exe", "Battle.net Agent"},
    {"ubisoftconnect.exe", "Ubisoft Connect"},
    {"upc.exe", "Ubisoft Connect"},
    {"origin.exe", "EA/Origin"},
    {"eadesktop.exe", "EA app"},
    {"eabackgroundservice.exe", "EA Background Service"},
    {"riotclientservices.exe", "Riot Client"},
    {"riotclientux.exe", "Riot Client UI"},
    {"vgtray.exe", "Riot Vanguard Tray"},
    {"curseforge.exe", "CurseForge"},
};

// The array is taken by reference so that its length N is deduced, and a row added to a table is
// picked up without a count to maintain. emplace keeps the first label if a name comes twice.
template <std::size_t N>
void add_rows(LabelMap& map, const Row (&rows)[N])
{
    for (const Row& row : rows)
        map.emplace(row.name, row.label);
}

}  // namespace

// Under "extreme" the map only supplies labels: CleanerWorker::candidates() also takes processes
// that are not in it. Under the other two profiles a name has to be in the map to be closed.
std::optional<LabelMap> close_map(std::string_view mode)
{
    LabelMap map;
    // The comparison is exact, so "Soft" or an empty mode gives no map. That differs from an empty
    // map, and candidates() turns it into an error.
    if (mode != "soft" && mode != "recommended" && mode != "extreme")
        return std::nullopt;
    // The rows add up from the mildest profile on, with a return as soon as the asked one is
    // complete: 6 names for "soft", 6 + 16 = 22 for "recommended", 22 + 20 = 42 for "extreme".
    add_rows(map, SOFT_ROWS);
    if (mode == "soft")
        return map;
    add_rows(map, RECOMMENDED_ROWS);
    if (mode == "recommended")
        return map;
    add_rows(map, EXTREME_ROWS);
    return map;
}

// candidates() tests this set before it looks at the close map, so a name found in both stays
// running. It is what keeps "extreme", which does not need a row to close a process, away from the
// system.
const NameSet& never_closed()
{
    // A function-local static is built on the first call, even when threads race for it, and then
    // only read, so the returned reference can be used from another thread.
    static const NameSet names{
        "amdfendrmgr.exe",
        "amdfendrsr.exe",
        "applicationframehost.exe",
        "atiesrxx.exe",
        "audiodg.exe",
        "beservice.exe",
        "conhost.exe",
        "csrss.exe",
        "ctfmon.exe",
        "dashost.exe",
        "discord.exe",
        "dllhost.exe",
        "dwm.exe",
        "easyanticheat.exe",
        "easyanticheat_eos.exe",
        "elevationservice.exe",
        "explorer.exe",
        "fontdrvhost.exe",
        "gameinputredistservice.exe",
        "gameinputsvc.exe",
        "gameoverlayui.exe",
        "gamingservices.exe",
        "gamingservicesnet.exe",
        "igfxem.exe",
        "igfxem64.exe",
        "igfxext.exe",
        "lghub_agent.exe",
        "lghub_system_tray.exe",
        "logiregistryservice.exe",
        "lsass.exe",
        "mpssvc.dll",
        "msiafterburner.exe",
        "msmpeng.exe",
        "nissrv.exe",
        "nvcontainer.exe",
        "nvdisplay.container.exe",
        "nvsphelper32.exe",
        "nvsphelper64.exe",
        "python.exe",
        "pythonw.exe",
        "zaruza.exe",
        "registry",
        "rivatunerstatisticsserver.exe",
        "rtkaudioservice64.exe",
        "rtkaudiouniversalservice.exe",
        "rtss.exe",
        "runtimebroker.exe",
        "searchapp.exe",
        "searchhost.exe",
        "securityhealthhost.exe",
        "securityhealthservice.exe",
        "securityhealthsystray.exe",
        "services.exe",
        "shellexperiencehost.exe",
        "sihost.exe",
        "smss.exe",
        "spoolsv.exe",
        "startmenuexperiencehost.exe",
        "steam.exe",
        "steamerrorreporter.exe",
        "steamservice.exe",
        "steamwebhelper.exe",
        "svchost.exe",
        "system",
        "system idle process",
        "taskhostw.exe",
        "teamspeak.exe",
        "textinputhost.exe",
        "ts3client_win32.exe",
        "ts3client_win64.exe",
        "vgc.exe",
        "vgk.exe",
        "vgtray.exe",
        "wininit.exe",
        "winlogon.exe",
        "wlanext.exe",
        "wmiprvse.exe",
        "xhunter1.sys",
        "xigncode3.exe",
    };
    return names;
}

// Launchers often live in the very folders that game_markers() looks for, so the path alone would
// make them games. Being listed here gives no protection from closing: that takes an entry in
// never_closed().
const NameSet& never_games()
{
    static const NameSet names{
        "agent.exe",
        "battle.net.exe",
        "discord.exe",
        "eabackgroundservice.exe",
        "eadesktop.exe",
        "epicgameslauncher.exe",
        "epicwebhelper.exe",
        "origin.exe",
        "riotclientservices.exe",
        "riotclientux.exe",
        "steam.exe",
        "steamwebhelper.exe",
        "teamspeak.exe",
        "ts3client_win32.exe",
        "ts3client_win64.exe",
        "ubisoftconnect.exe",
        "upc.exe",
    };
    return names;
}

// Searched for anywhere in a folded executable path, so the drive and the parent folders do not
// matter. The backslashes make whole folder names match: "d:\epic games\x\x.exe" is a hit for
// "\epic games\", "d:\my epic games\x.exe" is not.
const std::vector<std::string>& game_markers()
{
    static const std::vector<std::string> markers{
        "\\steamapps\\common\\", "\\epic games\\", "\\riot games\\", "\\ubisoft game launcher\\games\\",
        "\\ea games\\",          "\\battle.net\\",
    };
    return markers;
}

}  // namespace zaruza::cleaner_tables
