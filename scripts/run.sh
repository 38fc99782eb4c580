#!/usr/bin/env bash
# Builds the Linux build and draws one carpet, as a press of the button does, to carpet.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target carpet-render
build/native/tools/carpet-render -o carpet.png
echo "wrote carpet.png"
