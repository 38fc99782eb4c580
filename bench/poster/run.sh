#!/usr/bin/env bash
# Posters: carpet-render against its goals, the parallel zlib floor, libvips, Pillow and
# cairo, and its PDF against cairo's PDF surface. Builds what it needs. Arguments go to
# poster_bench.py: --runs N, --pdf-only, and --today PATH to compare with another
# carpet-render (such as one built from an earlier commit).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh native peers
cmake --preset native >/dev/null
cmake --build --preset native --target carpet-render carpet_zlib_floor carpet_png_rows
out=build/native/bench/poster
mkdir -p "$out"
read -ra cairo_flags <<<"$(pkg-config --cflags --libs cairo)"
cc -O2 bench/poster/cairo_poster.c -o "$out/cairo_poster" "${cairo_flags[@]}" -lm
cc -O2 bench/poster/cairo_bilevel.c -o "$out/cairo_bilevel" "${cairo_flags[@]}"
cc -O2 bench/poster/cairo_pdf.c -o "$out/cairo_pdf" "${cairo_flags[@]}" -lm
cc -O2 bench/poster/peak_rss.c -o "$out/peak_rss"
# Debian's own Python, where python3-pil is installed.
/usr/bin/python3 bench/poster/poster_bench.py build/native/tools/carpet-render \
    build/native/bench/carpet_zlib_floor build/native/bench/carpet_png_rows \
    "$out/cairo_bilevel" "$out/cairo_poster" "$out/cairo_pdf" "$out/peak_rss" "$@"
