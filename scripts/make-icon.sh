#!/usr/bin/env bash
# Draws the Windows program's icon anew: app/win32/resources/carpet.ico.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target make-icon
build/native/tools/make-icon app/win32/resources/carpet.ico
