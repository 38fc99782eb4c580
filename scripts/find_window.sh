# shellcheck shell=bash
# find_window TITLE: waits, up to 30 seconds, for a visible X window of exactly this
# title and prints its id; else says so on standard error and fails. For the scripts and
# tests that drive the programs' windows on a virtual display (xdotool).
find_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    echo "$(basename "$0"): no window \"$1\" appeared" >&2
    return 1
}
