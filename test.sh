#!/usr/bin/env bash
# Installs what ZARUZA's tests need (Debian packages), builds everything and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
# ZARUZA_SANITIZE=thread or ZARUZA_SANITIZE=address (with UBSan) builds and tests a sanitizer
# build instead, in build-tests-thread or build-tests-address.
sanitize="${ZARUZA_SANITIZE:-}"
build="build-tests${sanitize:+-$sanitize}"
./tools/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARUZA_BUILD_TESTS=ON -DZARUZA_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
