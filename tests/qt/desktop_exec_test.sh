#!/usr/bin/env bash
# Runs the desktop entry's Exec line as a file manager's "Open with" runs it: the field
# code %f becomes the picture's path, as one argument, and "carpet" is found on PATH. The
# window must show the picture's carpet pixel for pixel (the drawing area beside
# carpet-render's picture of it); a file that holds no carpet opens the window with
# Open's box over it.
# Usage: desktop_exec_test.sh DESKTOP_ENTRY CARPET CARPET_RENDER
set -euo pipefail
if [ -z "${CARPET_EXEC_DISPLAY:-}" ]; then
    CARPET_EXEC_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
entry=$(realpath "$1")
carpet=$(realpath "$2")
render=$(realpath "$3")
scratch=$(mktemp -d)
trap 'kill "${window_pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "desktop_exec_test: $*" >&2; exit 1; }

# The Exec line, each word an argument; %f the one file, %% a percent sign.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$(grep -c '^Exec=' "$entry")" = 1 ] || fail "the entry has not one Exec line"
grep -q '^MimeType=image/png;image/svg+xml;$' "$entry" || fail "the entry offers no PNG and SVG"
run_exec() {
    local word
    local -a command=()
    read -r -a words <<<"$exec_line"
    for word in "${words[@]}"; do
        case "$word" in
            %f) command+=("$1") ;;
            %%) command+=("%") ;;
            %*) fail "the Exec line has the field code $word, which a file manager fills otherwise" ;;
            *) command+=("$word") ;;
        esac
    done
    mkdir -p "$scratch/bin"
    ln -sf "$carpet" "$scratch/bin/carpet"
    PATH="$scratch/bin:$PATH" QT_QPA_PLATFORM=xcb "${command[@]}" &
    window_pid=$!
}
# shellcheck source-path=SCRIPTDIR source=../../scripts/find_window.sh
. "$(dirname "$0")/../../scripts/find_window.sh"

mkdir -p "$scratch/my pictures"
picture="$scratch/my pictures/shared carpet.png"
"$render" --pattern 010111010 -o "$picture"
run_exec "$picture"
window=$(find_window Form1) || fail "no window opened"
# The carpet is the square from 1 to 406 of the drawing area, which starts at 8, 8 in the
# window (around it the area shows the toolkit's window colour); it may take a moment to
# show.
convert "$picture" -crop 405x405+1+1 +repage "$scratch/expected.png"
for _ in $(seq 50); do
    import -window "$window" -crop 405x405+9+9 +repage "$scratch/shown.png" 2>/dev/null || true
    differing=$(compare -metric AE "$scratch/shown.png" "$scratch/expected.png" /dev/null 2>&1 || true)
    [ "$differing" = 0 ] && break
    sleep 0.2
done
[ "$differing" = 0 ] || fail "the window shows $differing pixels other than the picture's carpet"
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true

# No carpet in it: the window opens, and Open's box says why.
echo "no carpet here" >"$scratch/notes.png"
run_exec "$scratch/notes.png"
find_window Form1 >/dev/null || fail "no window opened for a file without a carpet"
find_window 'No carpet opened' >/dev/null || fail "no box says why the file opened no carpet"
echo "desktop_exec_test: the Exec line opens a picture's carpet, and says why where there is none"
