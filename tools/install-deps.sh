#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing ZARUZA need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libgl-dev nlohmann-json3-dev
  fonts-dejavu-core fonts-open-sans
)
if [ "${1:-}" = "--run" ]; then
  packages+=(libxkbcommon-x11-0)
else
  # The tests run a copy of the program on the desktop platform as well, on a private X server.
  packages+=(xvfb)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
