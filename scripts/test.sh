#!/usr/bin/env bash
# Builds everything and runs every test: the web page and the Linux build natively (the
# page in headless Chromium), the sanitizer build where there is one, the Windows build
# under Wine on a virtual display. One line a stage; what the tools print goes to
# build/test.log, whose tail is shown when a stage fails. Each ctest run's closing lines
# are shown as ctest prints them, and a summary ends the run.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
mkdir -p build
log=build/test.log
: >"$log"
started=$SECONDS
failed=0
summary=()

stage_prefix=test.sh
# shellcheck source-path=SCRIPTDIR source=stages.sh
. scripts/stages.sh

# Runs one stage; a failed stage ends the run.
stage() {
    run_stage "$@" && return
    echo "test.sh: $1 failed after $(duration $((SECONDS - started))); everything it printed is in $log"
    exit 1
}

# Runs one ctest run with its output in the log and shows ctest's closing lines. A failed
# run marks the whole run failed, and the next stages still run.
tests() {
    local title=$1 name=$2 begun=$SECONDS output status closing
    shift 2
    output=build/test-$name.log
    printf 'test.sh: %s ...\n' "$title"
    printf '\n==== %s: %s\n' "$title" "$*" >>"$log"
    "$@" >"$output" 2>&1
    status=$?
    cat "$output" >>"$log"
    # From "N% tests passed, ..." on: the count, the time and the tests that failed.
    closing=$(sed -n '/% tests passed/,$p' "$output")
    if [ -n "$closing" ]; then
        echo "$closing"
    else
        echo "---- ctest said no closing lines; the last lines of its output:"
        tail -n 40 "$output"
    fi
    local counts
    counts=$(sed -n 's/.*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\2 tests, \1 failed/p' "$output")
    summary+=("$name: ${counts:-no count} ($(duration $((SECONDS - begun))))")
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "test.sh: $title failed; ctest's whole output is in $output"
    fi
}

stage "installing what the builds need" scripts/install-deps.sh native win32 web

# The web page first: the native tests load it in headless Chromium.
stage "building the page" sh -c 'cmake --preset web && cmake --build --preset web'

stage "native build" sh -c 'cmake --preset native && cmake --build --preset native'
tests "native tests" native ctest --preset native

# The sanitizer build, where the presets have one (read whole: grep -q would cut the
# pipe short and fail it under pipefail).
presets=$(cmake --list-presets 2>/dev/null)
if grep -q '"sanitize"' <<<"$presets"; then
    stage "sanitizer build" sh -c 'cmake --preset sanitize && cmake --build --preset sanitize'
    tests "sanitizer tests" sanitize ctest --preset sanitize
fi

stage "Windows build" sh -c 'cmake --preset win32 && cmake --build --preset win32'
# 24-bit colour, so that pixels read back from windows are exact.
tests "tests under Wine" win32 xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win32

echo "test.sh: summary"
for line in "${summary[@]}"; do
    echo "  $line"
done
if [ "$failed" -ne 0 ]; then
    echo "test.sh: some tests FAILED, in $(duration $((SECONDS - started))) (output: $log)"
    exit 1
fi
echo "test.sh: every test passed, in $(duration $((SECONDS - started))) (output: $log)"
