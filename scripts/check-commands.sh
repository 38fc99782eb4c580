#!/usr/bin/env bash
# Runs every other command of the README's table as CI can, so that none of them rots:
# the package check, a short fuzz, what Orca speaks, the options, the reproducible
# builds, the icon and the screenshots drawn anew (into build/commands/, compared with or
# beside the committed ones), the benchmarks in their quick mode (the page's in one
# round), and each program opened as its command opens it (the windows on a virtual
# display, closed again; the page served and fetched). One line a stage; what the
# commands print goes to build/check-commands.log, whose last lines are shown for a stage
# that fails. Every stage runs; the run fails when one did.
# Usage: scripts/check-commands.sh [FUZZ_SECONDS]   (10 unless told)
set -uo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/.." || exit

stage_prefix=check-commands.sh
# shellcheck source-path=SCRIPTDIR source=stages.sh
. scripts/stages.sh

# Runs one stage; a failed stage marks the run failed.
stage() {
    run_stage "$@" || failed+=("$1")
}

# shellcheck source-path=SCRIPTDIR source=find_window.sh
. scripts/find_window.sh

# On a virtual display: a command that opens the program's window (Form1), which is
# then closed with the keys $2; the command must end, and end well.
open_and_close() {
    local keys=$1 command=$2 pid window status=0
    shift 2
    "$command" "$@" &
    pid=$!
    if ! window=$(find_window Form1); then
        kill "$pid" 2>/dev/null
        wait "$pid"
        return 1
    fi
    sleep 1
    xdotool windowfocus --sync "$window" key "$keys"
    # A window that stays open fails, after 30 seconds rather than never.
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "check-commands: $command did not end after $keys" >&2
        kill "$pid"
    fi
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || echo "check-commands: $command ended with status $status" >&2
    return "$status"
}

# The page served by scripts/run-web.sh and fetched from the address it names.
serve_and_fetch() {
    local pid address="" status=1 said=build/commands/run-web.out
    scripts/run-web.sh >"$said" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        address=$(sed -n 's/^run-web: the page is at \(http:[^ ]*\) .*/\1/p' "$said")
        [ -n "$address" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    cat "$said"
    if [ -n "$address" ]; then
        /usr/bin/python3 - "$address" <<'PY' && status=0
import sys, urllib.request
page = urllib.request.urlopen(sys.argv[1], timeout=30).read().decode()
worker = urllib.request.urlopen(sys.argv[1] + "sw.js", timeout=30).read()
sys.exit(0 if "<title>Form1</title>" in page and worker else "run-web: the page served is not Form1's")
PY
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return "$status"
}

# The icon drawn anew is the committed one.
icon_drawn_anew() {
    scripts/make-icon.sh build/commands/carpet.ico &&
        cmp build/commands/carpet.ico app/win32/resources/carpet.ico
}

# The screenshots taken anew beside the committed ones: each a PNG, those of the form
# Form1's size (its 660 x 510 client area; under Wine with the frame it draws around it).
screenshots_taken_anew() {
    local shots=build/commands/screenshots name size
    rm -rf "$shots"
    scripts/screenshot.sh --into "$shots" || return
    while read -r name size; do
        [ "$(identify -format '%m %wx%h' "$shots/$name")" = "PNG $size" ] ||
            { echo "check-commands: $shots/$name is not a PNG of $size" >&2; return 1; }
    done <<'SHOTS'
screenshot-win32.png 668x537
screenshot-win32-menu.png 668x537
screenshot-win32-export.png 668x537
screenshot-linux.png 660x510
screenshot-linux-menu.png 660x510
screenshot-web.png 660x510
screenshot-web-menu.png 660x510
screenshot-web-export.png 660x510
SHOTS
    identify "$shots/screenshot-linux-export.png" >/dev/null
}

# The script itself, started again on a virtual display to open one program.
if [ "${1:-}" = --opened ]; then
    shift
    open_and_close "$@"
    exit
fi

fuzz_seconds=${1:-10}
mkdir -p build/commands
log=build/check-commands.log
: >"$log"
started=$SECONDS
failed=()

# Each command installs what it lacks; this installs it all at once, with what the stages
# here use themselves: a virtual display, xdotool and ImageMagick's identify.
stage "installing what the commands need" \
    scripts/install-deps.sh native win32 web package fuzz orca screenshot bench peers
stage "the package check (scripts/package.sh)" scripts/package.sh
stage "a short fuzz (scripts/fuzz.sh $fuzz_seconds)" scripts/fuzz.sh "$fuzz_seconds"
stage "what Orca speaks (tests/qt/orca_test.sh)" sh -c \
    'cmake --preset native >/dev/null && cmake --build --preset native --target carpet carpet-render &&
     tests/qt/orca_test.sh'
stage "what Orca speaks of the page (tests/web/orca_test.sh)" sh -c \
    'cmake --preset web >/dev/null && cmake --build --preset web && tests/web/orca_test.sh build/web'
stage "the page's benchmark, one round (tests/web/page_bench.py)" sh -c \
    'cmake --preset web >/dev/null && cmake --build --preset web &&
     cmake --build --preset native --target carpet_pass_timing carpet-render &&
     tests/web/page_bench.py build/web build/native/tests/carpet_pass_timing 1 build/native/tools/carpet-render'
stage "every combination of the options (scripts/check-options.sh)" scripts/check-options.sh
stage "two builds the same bytes (scripts/check-reproducible.sh)" scripts/check-reproducible.sh
stage "the icon drawn anew (scripts/make-icon.sh)" icon_drawn_anew
stage "the screenshots taken anew (scripts/screenshot.sh)" screenshots_taken_anew
stage "the benchmarks, quick (scripts/bench.sh --quick)" scripts/bench.sh --quick
stage "the Linux window opened and closed (scripts/run.sh)" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$self" --opened ctrl+q scripts/run.sh
stage "the Windows program opened and closed (scripts/run-windows.sh)" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$self" --opened alt+F4 scripts/run-windows.sh
stage "the page served (scripts/run-web.sh)" serve_and_fetch

if [ ${#failed[@]} -gt 0 ]; then
    echo "check-commands.sh: ${#failed[@]} FAILED, in $(duration $((SECONDS - started))) (output: $log):"
    printf '  %s\n' "${failed[@]}"
    exit 1
fi
echo "check-commands.sh: every command works, in $(duration $((SECONDS - started))) (output: $log)"
