#!/usr/bin/env bash
# Fuzzes the recipe reader with libFuzzer under ASan and UBSan for SECONDS (600 unless
# given). Usage: scripts/fuzz.sh [SECONDS] [libFuzzer options...]
# It builds in build/fuzz with clang, mutates a copy of the corpus in build/fuzz/corpus,
# and leaves any input that breaks the reader in build/fuzz/findings; copy those into
# tests/fuzz/corpus, so that the native tests replay them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
scripts/install-deps.sh fuzz

build=build/fuzz
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build"

mkdir -p "$build/corpus" "$build/findings"
cp -n tests/fuzz/corpus/* tests/fixtures/* "$build/corpus/"
"$build/carpet_reader_fuzz" "$build/corpus" \
    -dict=tests/fuzz/reader.dict -max_total_time="$seconds" -max_len=200000 \
    -rss_limit_mb=2048 -timeout=5 -artifact_prefix="$build/findings/" \
    -print_final_stats=1 "$@"
