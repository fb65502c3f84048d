#!/usr/bin/env bash
# Seeds a simulated Windows machine for ZARUZA in a folder, so that every page has
# something to work on under Linux without touching the real system:
#   - drive C: (C/) with a user profile whose Temp and browser-cache folders hold files,
#     a Windows\Temp folder, a Steam library and an Epic install whose games are copies of
#     the stand-in app, and a game registered for uninstalling;
#   - registry.json (Steam paths, uninstall entry, GPU preferences), gpu.json,
#     security.json and windows.json;
#   - bin/ with the stand-in tools (powercfg, netsh, powershell, powershell.exe,
#     explorer.exe), which keep their state and call log there;
#   - run.sh, which runs a command on the machine (ZARUZA_SIM_ROOT, PATH and the Windows
#     folder variables set), e.g.  <root>/run.sh build/bin/zaruza
#
# Usage: tools/seed-sim-machine.sh [--root DIR] [--bin DIR] [--start-apps] [--stop-apps]
#   --root DIR     the machine's folder (default: build/sim-machine in the repository);
#                  an existing folder is replaced only when it is a simulated machine
#   --bin DIR      folder holding the built zaruza_fake_app and zaruza_fake_tool
#                  (default: build/bin in the repository)
#   --start-apps   also start background apps (explorer.exe, OneDrive.exe, Spotify.exe,
#                  copies of the stand-in app inside the machine) and list their windows,
#                  with Spotify in the foreground
#   --stop-apps    only end the apps an earlier --start-apps started, and exit
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root=""
bin=""
start_apps=0
stop_apps=0
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root="${2:?--root needs a folder}"; shift 2 ;;
    --bin) bin="${2:?--bin needs a folder}"; shift 2 ;;
    --start-apps) start_apps=1; shift ;;
    --stop-apps) stop_apps=1; shift ;;
    -h|--help) sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "seed-sim-machine: unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -n "$root" ] || root="$repo/build/sim-machine"
[ -n "$bin" ] || bin="$repo/build/bin"
case "$root" in /*) ;; *) root="$PWD/$root" ;; esac
marker=".zaruza-sim-machine"

fail() { echo "seed-sim-machine: $*" >&2; exit 1; }

# Ends the apps an earlier run started, but only processes whose executable still lies
# inside this machine (a pid may have been reused by an unrelated process since).
stop_started_apps() {
  local list="$root/run/apps.pids" pid exe real
  [ -f "$list" ] || return 0
  local resolved_root
  resolved_root="$(cd "$root" && pwd -P)"
  while read -r pid exe; do
    [ -n "$pid" ] || continue
    real="$(readlink "/proc/$pid/exe" 2>/dev/null || true)"
    case "$real" in
      "$resolved_root"/*) kill -KILL "$pid" 2>/dev/null || true ;;
    esac
  done < "$list"
  rm -f "$list"
}

if [ "$stop_apps" -eq 1 ]; then
  [ -f "$root/$marker" ] || fail "$root is not a simulated machine"
  stop_started_apps
  exit 0
fi

app="$bin/zaruza_fake_app"
tool="$bin/zaruza_fake_tool"
[ -x "$app" ] && [ -x "$tool" ] || fail "build the stand-ins first (zaruza_fake_app and zaruza_fake_tool in $bin; see --bin)"

# Never seed over "/", a home folder or any folder that is not already a simulated machine.
resolved="$(readlink -m -- "$root")"
home_resolved="$(readlink -m -- "${HOME:-/}")"
case "$resolved" in
  /|"$home_resolved") fail "refusing to use $resolved as a simulated machine" ;;
esac
if [ -e "$resolved" ]; then
  [ -d "$resolved" ] || fail "$resolved exists and is not a folder"
  if [ -f "$resolved/$marker" ]; then
    root="$resolved"
    stop_started_apps
    rm -rf -- "$resolved"
  elif [ -n "$(ls -A "$resolved")" ]; then
    fail "$resolved is not empty and not a simulated machine; choose another --root"
  fi
fi
root="$resolved"
mkdir -p "$root"
echo "ZARUZA simulated machine" > "$root/$marker"

C="$root/C"
user="$C/Users/player"
local_app="$user/AppData/Local"

# put FILE: writes standard input to FILE, creating its folder.
put() { mkdir -p "$(dirname "$1")"; cat > "$1"; }
# fill FILE BYTES: a file of that many bytes.
fill() { mkdir -p "$(dirname "$1")"; head -c "$2" /dev/zero > "$1"; }
# game EXE: a copy of the stand-in app.
game() { mkdir -p "$(dirname "$1")"; cp "$app" "$1"; chmod 755 "$1"; }

# Temporary and cache folders with something to measure and delete.
fill "$local_app/Temp/setup_log.txt" 20480
fill "$local_app/Temp/~DF3A1B.tmp" 524288
fill "$local_app/Temp/old-installer/package.cab" 1048576
fill "$local_app/Temp/old-installer/readme.txt" 2048
fill "$C/Windows/Temp/cab_4821_2/update.cab" 786432
fill "$C/Windows/Temp/MpCmdRun.log" 8192
fill "$local_app/Google/Chrome/User Data/Default/Cache/Cache_Data/data_0" 262144
fill "$local_app/Google/Chrome/User Data/Default/Cache/Cache_Data/f_000001" 131072
fill "$local_app/Microsoft/Edge/User Data/Default/Cache/Cache_Data/data_1" 196608
fill "$local_app/Opera Software/Opera Stable/Cache/index" 65536
fill "$local_app/Mozilla/Firefox/Profiles/x7k2q9.default-release/cache2/entries/5A1F" 98304
mkdir -p "$user/AppData/Roaming" "$user/Documents" "$C/Windows/System32"

# Steam: the client, its library list and one installed game.
steam="$C/Program Files (x86)/Steam"
put "$steam/steamapps/libraryfolders.vdf" <<'EOF'
"libraryfolders"
{
	"0"
	{
		"path"		"C:\\Program Files (x86)\\Steam"
		"label"		""
		"apps"
		{
			"1245620"		"1"
		}
	}
}
EOF
put "$steam/steamapps/appmanifest_1245620.acf" <<'EOF'
"AppState"
{
	"appid"		"1245620"
	"Universe"		"1"
	"name"		"Nebula Racer"
	"StateFlags"		"4"
	"installdir"		"Nebula Racer"
}
EOF
game "$steam/steamapps/common/Nebula Racer/NebulaRacer.exe"
mkdir -p "$steam/steamapps/common/Nebula Racer/NebulaRacer_Data"

# Epic: one manifest and its game.
put "$C/ProgramData/Epic/EpicGamesLauncher/Data/Manifests/8F2C61A0B3D94E7A.item" <<'EOF'
{
	"FormatVersion": 0,
	"DisplayName": "Crystal Depths",
	"AppName": "CrystalDepths",
	"InstallLocation": "C:\\Program Files\\Epic Games\\CrystalDepths",
	"LaunchExecutable": "Binaries/Win64/CrystalDepths.exe"
}
EOF
game "$C/Program Files/Epic Games/CrystalDepths/Binaries/Win64/CrystalDepths.exe"

# A game known only from its uninstall entry.
game "$C/GOG Games/Old Kingdoms/OldKingdoms.exe"

# Registry. Steam writes its own path in lower case with forward slashes.
put "$root/registry.json" <<'EOF'
{
  "HKEY_CURRENT_USER\\Software\\Valve\\Steam": {
    "values": {
      "SteamPath": "c:/program files (x86)/steam",
      "Language": "english"
    }
  },
  "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Valve\\Steam": {
    "values": {
      "InstallPath": "C:\\Program Files (x86)\\Steam"
    }
  },
  "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\1207658924_is1": {
    "values": {
      "DisplayName": "Old Kingdoms",
      "Publisher": "GOG.com",
      "InstallLocation": "C:\\GOG Games\\Old Kingdoms",
      "EstimatedSize": 2048
    }
  },
  "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\7-Zip": {
    "values": {
      "DisplayName": "7-Zip 23.01 (x64)",
      "Publisher": "Igor Pavlov",
      "InstallLocation": "C:\\Program Files\\7-Zip\\"
    }
  },
  "HKEY_CURRENT_USER\\Software\\Microsoft\\DirectX\\UserGpuPreferences": {
    "values": {
      "C:\\Program Files\\Photo Editor\\editor.exe": "GpuPreference=1;"
    }
  }
}
EOF

# GPU engines (no vendor library) and Security Center answers (both providers healthy).
put "$root/gpu.json" <<'EOF'
{
  "engines": [
    {"instance": "pid_4242_luid_0x00000000_0x0000D1B8_phys_0_eng_0_engtype_3D", "utilization": 37.5},
    {"instance": "pid_4242_luid_0x00000000_0x0000D1B8_phys_0_eng_1_engtype_VideoDecode", "utilization": 4.0}
  ]
}
EOF
put "$root/security.json" <<'EOF'
{
  "providers": {
    "antivirus": {"status": 0, "health": 0},
    "firewall": {"status": 0, "health": 0}
  }
}
EOF
put "$root/windows.json" <<'EOF'
{
  "foreground": null,
  "windows": []
}
EOF

# Stand-in tools, found before anything else on the machine's PATH.
mkdir -p "$root/bin" "$root/logs" "$root/run"
for name in powercfg netsh powershell powershell.exe explorer.exe; do
  cp "$tool" "$root/bin/$name"
  chmod 755 "$root/bin/$name"
done

put "$root/run.sh" <<'EOF'
#!/usr/bin/env bash
# Runs a command on this simulated machine, e.g.  ./run.sh build/bin/zaruza
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)"
exec env ZARUZA_SIM_ROOT="$here" PATH="$here/bin:$PATH" \
  SystemDrive='C:' SystemRoot='C:\Windows' WINDIR='C:\Windows' \
  USERPROFILE='C:\Users\player' USERNAME='player' \
  LOCALAPPDATA='C:\Users\player\AppData\Local' APPDATA='C:\Users\player\AppData\Roaming' \
  ProgramFiles='C:\Program Files' 'ProgramFiles(x86)=C:\Program Files (x86)' \
  ProgramData='C:\ProgramData' "$@"
EOF
chmod 755 "$root/run.sh"

if [ "$start_apps" -eq 1 ]; then
  # start_app EXE [ARGS...]: starts a copy of the stand-in app in its own session; prints
  # its pid.
  start_app() {
    local exe="$1" ready
    shift
    game "$exe"
    ready="$root/run/$(basename "$exe").ready"
    rm -f "$ready"
    (cd "$(dirname "$exe")" && exec setsid "$exe" --ready-file "$ready" "$@" </dev/null >/dev/null 2>&1) &
    for _ in $(seq 1 250); do
      [ -s "$ready" ] && break
      sleep 0.02
    done
    [ -s "$ready" ] || fail "$(basename "$exe") did not start"
    local pid
    pid="$(cat "$ready")"
    echo "$pid $exe" >> "$root/run/apps.pids"
    echo "$pid"
  }
  explorer_pid="$(start_app "$C/Windows/explorer.exe")"
  onedrive_pid="$(start_app "$local_app/Microsoft/OneDrive/OneDrive.exe")"
  # Large enough for the Boost page's working-set trim.
  spotify_pid="$(start_app "$user/AppData/Roaming/Spotify/Spotify.exe" --resident-mib 80)"
  put "$root/windows.json" <<EOF
{
  "foreground": 3001,
  "windows": [
    {"id": 1001, "pid": $explorer_pid, "thread": $((explorer_pid + 1)), "class": "Shell_TrayWnd", "visible": true, "title": ""},
    {"id": 1002, "pid": $explorer_pid, "thread": $((explorer_pid + 2)), "class": "CabinetWClass", "visible": true, "title": "Documents"},
    {"id": 1003, "pid": $explorer_pid, "thread": $((explorer_pid + 2)), "class": "CabinetWClass", "visible": false, "title": "Downloads"},
    {"id": 2001, "pid": $onedrive_pid, "thread": $((onedrive_pid + 1)), "class": "OneDriveReactNativeWin32WindowClass", "visible": false, "title": "OneDrive"},
    {"id": 3001, "pid": $spotify_pid, "thread": $((spotify_pid + 1)), "class": "Chrome_WidgetWin_0", "visible": true, "title": "Spotify Premium"}
  ]
}
EOF
fi

echo "Simulated machine ready: $root"
echo "Run the program on it with: $root/run.sh <path to zaruza>"
