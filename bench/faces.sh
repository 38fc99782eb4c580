#!/usr/bin/env bash
# Times each window program against the emptiest programs of its own toolkit on a virtual
# display (Xvfb, no window manager): from its start to its first settled frame, and from
# a click on Button1 to the drawing area's settled new picture (each press draws a random
# pattern, as a user's would). Rounds alternate the programs; medians and ratios.
# Usage: bench/faces.sh [ROUNDS] (15 by default; each round starts every program once and
# clicks five times where there is a button to draw with). CARPET_FACES=qt or win32 runs
# one toolkit only.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-15}
clicks=5
faces=${CARPET_FACES:-qt,win32}

scripts/install-deps.sh native win32 bench
cmake --preset native >/dev/null
cmake --build --preset native --target carpet carpet_floor_qt carpet_frame_watch
if [[ $faces == *win32* ]]; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 --target carpet carpet_floor_win32 carpet_floor_win32_manifest
fi

# Each program's figures stay in build/faces/ (NAME.start, NAME.click, in ms).
results=build/faces
rm -rf "$results"
mkdir -p "$results"
work=$(mktemp -d "$PWD/build/faces.XXXXXX")
xvfb_pid=
cleanup() {
    if [[ -n ${WINEPREFIX:-} ]]; then
        wineserver -k 2>/dev/null || true
    fi
    [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, on the first free number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { echo "faces: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

watch=build/native/bench/carpet_frame_watch
names=()
commands=()
clicking=()
add() {  # NAME CLICKS COMMAND...
    names+=("$1")
    clicking+=("$2")
    shift 2
    commands+=("$*")
}
if [[ $faces == *qt* ]]; then
    add qt_window "$clicks" build/native/app/qt/carpet
    add qt_empty 0 build/native/bench/carpet_floor_qt empty
    add qt_button 0 build/native/bench/carpet_floor_qt button
    add qt_fill "$clicks" build/native/bench/carpet_floor_qt fill
fi
if [[ $faces == *win32* ]]; then
    # A throwaway prefix for windows without a window manager, its server kept running
    # so that no start-up pays for starting it.
    export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    echo "faces: making a Wine prefix"
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    wineserver -p
    add win32_program "$clicks" wine build/win32/app/win32/carpet.exe
    add win32_empty 0 wine build/win32/bench/carpet_floor_win32.exe empty
    add win32_button 0 wine build/win32/bench/carpet_floor_win32.exe button
    add win32_manifest 0 wine build/win32/bench/carpet_floor_win32_manifest.exe button
    add win32_fill "$clicks" wine build/win32/bench/carpet_floor_win32.exe fill
fi
# One start of each first, so that every timed one finds its files in the page cache.
for i in "${!names[@]}"; do
    read -ra words <<<"${commands[$i]}"
    "$watch" -- "${words[@]}" >/dev/null 2>&1
done

# Each toolkit's programs alternate among themselves, one toolkit after the other, so that
# neither toolkit's runs disturb the other's.
for face in qt win32; do
    members=()
    for i in "${!names[@]}"; do
        if [[ ${names[$i]} == "$face"_* ]]; then
            members+=("$i")
        fi
    done
    [[ ${#members[@]} -gt 0 ]] || continue
    for round in $(seq "$rounds"); do
        printf '\rfaces: %s, round %s of %s' "$face" "$round" "$rounds"
        for i in "${members[@]}"; do
            read -ra words <<<"${commands[$i]}"
            "$watch" --clicks "${clicking[$i]}" -- "${words[@]}" >"$work/out" 2>/dev/null
            grep '^start ' "$work/out" | cut -d' ' -f2 >>"$results/${names[$i]}.start"
            grep '^click [0-9]' "$work/out" | cut -d' ' -f2 >>"$results/${names[$i]}.click" || true
        done
    done
    echo
done

median() {  # FILE: the median of its numbers
    sort -g "$1" | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
report() {  # WHAT NAME FLOOR GOAL
    local ours floor
    [[ -s $results/$2 && -s $results/$3 ]] || return 0
    ours=$(median "$results/$2")
    floor=$(median "$results/$3")
    awk -v what="$1" -v a="$ours" -v b="$floor" -v goal="$4" 'BEGIN {
        printf "%-46s %8.2f ms / %8.2f ms = %.3f%s\n", what, a, b, a / b,
               goal == "" ? "" : sprintf(" (goal: at most %s)", goal) }'
}
echo "medians of $rounds rounds (clicks: $clicks a round)"
report "Linux window start / empty Qt window" qt_window.start qt_empty.start ""
report "Linux window start / Qt window with a button" qt_window.start qt_button.start 1.1
report "Linux window click / one-fillRect click" qt_window.click qt_fill.click 1.15
report "Windows program start / empty Win32 window" win32_program.start win32_empty.start 1.05
report "Windows program start / Win32 window, button" win32_program.start win32_button.start ""
report "Windows program start / same, with its manifest" win32_program.start win32_manifest.start ""
report "Windows program click / one-FillRect click" win32_program.click win32_fill.click 1.15
