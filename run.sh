#!/usr/bin/env bash
# Installs what ZARUZA needs (Debian packages), builds it and starts it.
# Arguments are passed to the program (for example --self-test).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARUZA_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zaruza
exec ./build/bin/zaruza "$@"
