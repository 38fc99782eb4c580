#!/usr/bin/env bash
# Builds the Linux program alone (nothing for tests) and opens its window on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh window
cmake --preset window >/dev/null
cmake --build --preset window --target carpet
exec build/window/app/qt/carpet
