#!/usr/bin/env bash
# Configures and builds every combination of the build's options, with warnings as
# errors: the four ON/OFF options of the Linux build (native preset) and the two that
# apply to the Windows build (win32 preset), each in a folder of its own under
# build/options/, removed once it has built; and a plain build with no preset and no
# options, which must not look for the developers' tools. Nothing is run.
# Usage: scripts/check-options.sh [--configure-only] [plain] [native] [win32]   (all when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
wanted=()
for word in "$@"; do
    case "$word" in
        --configure-only) build=0 ;;
        plain | native | win32) wanted+=("$word") ;;
        *) echo "check-options: unknown argument '$word' (--configure-only, plain, native or win32)" >&2
           exit 2 ;;
    esac
done
[ ${#wanted[@]} -gt 0 ] || wanted=(plain native win32)

# A plain build needs the native group's libraries (and none of its tools).
scripts/install-deps.sh "${wanted[@]/plain/native}"

# The options each preset's build has.
native_options=(CARPET_BUILD_TESTS CARPET_BUILD_BENCH CARPET_BUILD_RENDERER CARPET_RENDER_STATIC)
win32_options=(CARPET_BUILD_TESTS CARPET_BUILD_BENCH)

log=build/options/check.log
mkdir -p build/options
: >"$log"
failures=()

# Tries one combination: the preset, then NAME=ON|OFF pairs.
try() {
    local preset=$1 folder
    shift
    # One digit an option, in order: build/options/native-1010.
    folder="build/options/$preset-"
    for setting in "$@"; do
        if [ "${setting##*=}" = ON ]; then folder+=1; else folder+=0; fi
    done
    local defines=()
    for setting in "$@"; do
        defines+=("-D$setting")
    done
    printf 'check-options: %s %s ... ' "$preset" "$*"
    rm -rf "$folder"
    if cmake --preset "$preset" -B "$folder" "${defines[@]}" >>"$log" 2>&1 &&
        { [ "$build" = 0 ] || cmake --build "$folder" >>"$log" 2>&1; }; then
        echo ok
        rm -rf "$folder"
    else
        echo "FAILED (kept: $folder)"
        failures+=("$preset $*")
    fi
}

# What a plain build's cache would hold had it looked for the format and script checks,
# the desktop validators, GoogleTest or Google Benchmark.
developer_tools='clang-format|shellcheck|desktop-file-validate|appstreamcli|GTest|benchmark_DIR'

# As from a source tarball: "cmake -B FOLDER && cmake --build FOLDER", nothing more.
try_plain() {
    local folder=build/options/plain
    printf 'check-options: plain, no preset ... '
    rm -rf "$folder"
    # Built, its carpet-render is one static file, as the README says.
    if cmake -B "$folder" >>"$log" 2>&1 &&
        ! grep -E "$developer_tools" "$folder/CMakeCache.txt" >>"$log" &&
        { [ "$build" = 0 ] || { cmake --build "$folder" >>"$log" 2>&1 &&
            readelf -d "$folder/tools/carpet-render" | grep -q 'no dynamic section'; }; }; then
        echo ok
        rm -rf "$folder"
    else
        echo "FAILED (kept: $folder)"
        failures+=("plain")
    fi
}

# Every ON/OFF assignment of the named options, one a line.
combinations() {
    local count=$# mask index line
    local -a names=("$@")
    for ((mask = 0; mask < (1 << count); mask++)); do
        line=()
        for ((index = 0; index < count; index++)); do
            if ((mask & (1 << index))); then
                line+=("${names[index]}=ON")
            else
                line+=("${names[index]}=OFF")
            fi
        done
        echo "${line[*]}"
    done
}

for preset in "${wanted[@]}"; do
    if [ "$preset" = plain ]; then
        try_plain
        continue
    elif [ "$preset" = native ]; then
        options=("${native_options[@]}")
    else
        options=("${win32_options[@]}")
    fi
    while read -r -a combination; do
        try "$preset" "${combination[@]}"
    done < <(combinations "${options[@]}")
done

if [ ${#failures[@]} -gt 0 ]; then
    echo "check-options: ${#failures[@]} combination(s) failed (output: $log):" >&2
    printf '  %s\n' "${failures[@]}" >&2
    exit 1
fi
echo "check-options: every combination configures$([ "$build" = 0 ] || echo " and builds")"
