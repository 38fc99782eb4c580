#!/usr/bin/env bash
# Builds and runs the benchmarks: the pass against a plain fill (Linux build), the pass
# through a window DC against the raster canvas (Windows build, under Wine), carpet-render
# against two peers and the I/O floor, and both windows against the emptiest programs of
# their toolkits on a virtual display (bench/faces.sh; CARPET_FACE_ROUNDS rounds).
# --quick runs each once, or as few times as it can, so that CI sees them all run: its
# figures are no measure. Usage: scripts/bench.sh [--quick] [Google Benchmark options...]
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=(--benchmark_repetitions=9)
runs=()
poster_runs=()
rounds=${CARPET_FACE_ROUNDS:-15}
if [ "${1:-}" = --quick ]; then
    shift
    repetitions=(--benchmark_repetitions=1 --benchmark_min_time=0.01)
    runs=(1)
    poster_runs=(--runs 1)
    rounds=1
fi
scripts/install-deps.sh native win32 bench

cmake --preset native >/dev/null
cmake --build --preset native --target carpet_pass_bench
build/native/bench/carpet_pass_bench "${repetitions[@]}" "$@"

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target carpet_gdi_bench
CARPET_WINEPREFIX="$PWD/build/win32/wineprefix" CARPET_WINE_UNMANAGED=1 \
    xvfb-run -a -s "-screen 0 1280x1024x24" cmake/wine-run.sh build/win32/bench/carpet_gdi_bench.exe

# The renderer as a whole process against Pillow, cairo and the I/O floor.
bench/peers/run.sh "${runs[@]}"

# Posters: time and memory at any size, against zlib alone and the same peers.
bench/poster/run.sh "${poster_runs[@]}"

# Start-up and clicks of the windows.
bench/faces.sh "$rounds"
