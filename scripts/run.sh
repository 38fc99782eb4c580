#!/usr/bin/env bash
# Builds the Linux program and opens its window on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target carpet
exec build/native/app/qt/carpet
