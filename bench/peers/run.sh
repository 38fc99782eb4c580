#!/usr/bin/env bash
# The renderer against two peers drawing and saving the same PNG, a Python + Pillow
# script and a small C program using cairo (both from Debian), and against the I/O floor.
# Builds what it needs. Arguments go to compare.py: RUNS, and --today PATH to time another
# carpet-render (such as one built from an earlier commit) beside them.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh native peers
cmake --preset native >/dev/null
cmake --build --preset native --target carpet-render carpet_io_floor
mkdir -p build/native/bench/peers
read -ra cairo_flags <<<"$(pkg-config --cflags --libs cairo)"
cc -O2 bench/peers/cairo_carpet.c -o build/native/bench/peers/cairo_carpet "${cairo_flags[@]}"
# Debian's own Python, where python3-pil is installed.
/usr/bin/python3 bench/peers/compare.py build/native/tools/carpet-render \
    build/native/bench/peers/cairo_carpet build/native/bench/carpet_io_floor "$@"
