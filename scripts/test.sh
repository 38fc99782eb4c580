#!/usr/bin/env bash
# Builds everything and runs every test: the web page and the Linux build natively (the
# page in headless Chromium), the Windows build under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native win32 web

# The web page first: the native tests load it in headless Chromium.
cmake --preset web
cmake --build --preset web

cmake --preset native
cmake --build --preset native
ctest --preset native

cmake --preset win32
cmake --build --preset win32
# 24-bit colour, so that pixels read back from windows are exact.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win32
