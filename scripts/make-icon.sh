#!/usr/bin/env bash
# Draws the Windows program's icon anew: app/win32/resources/carpet.ico, or the file named.
# Usage: scripts/make-icon.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
icon=${1:-app/win32/resources/carpet.ico}
scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target make-icon
build/native/tools/make-icon "$icon"
