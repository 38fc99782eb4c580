#!/usr/bin/env bash
# Builds the same commit twice, in two folders of different names, and checks that
# carpet.exe, carpet and carpet-render come out byte for byte the same.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native win32
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

for copy in first second-with-a-longer-name; do
    git clone -q . "$scratch/$copy"
    (
        cd "$scratch/$copy"
        cmake --preset release >/dev/null && cmake --build --preset release --target carpet carpet-render >/dev/null
        cmake --preset win32-release >/dev/null && cmake --build --preset win32-release --target carpet >/dev/null
    )
done
status=0
for file in build/release/app/qt/carpet build/release/tools/carpet-render build/win32-release/app/win32/carpet.exe; do
    if cmp -s "$scratch/first/$file" "$scratch/second-with-a-longer-name/$file"; then
        echo "reproducible: $file"
    else
        echo "differs: $file" >&2
        status=1
    fi
done
exit $status
