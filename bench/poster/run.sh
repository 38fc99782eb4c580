#!/usr/bin/env bash
# Posters: carpet-render at any size against its goals, zlib alone and two peers. Builds
# what it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh native peers
cmake --preset native >/dev/null
cmake --build --preset native --target carpet-render carpet_zlib_floor
mkdir -p build/native/bench/poster
read -ra cairo_flags <<<"$(pkg-config --cflags --libs cairo)"
cc -O2 bench/poster/cairo_poster.c -o build/native/bench/poster/cairo_poster "${cairo_flags[@]}" -lm
# Debian's own Python, where python3-pil is installed.
/usr/bin/python3 bench/poster/poster_bench.py build/native/tools/carpet-render \
    build/native/bench/carpet_zlib_floor build/native/bench/poster/cairo_poster "$@"
