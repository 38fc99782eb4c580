#!/usr/bin/env bash
# Builds the 32-bit Windows program and opens it under Wine on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh win32
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target carpet
CARPET_WINEPREFIX="$PWD/build/win32/wineprefix-desktop" \
    exec cmake/wine-run.sh build/win32/app/win32/carpet.exe
