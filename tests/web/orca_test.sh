#!/usr/bin/env bash
# The web page's pattern editor read aloud by Orca, as a blind user hears it: Chromium on
# a virtual display with a window manager, a D-Bus session and the accessibility bus,
# keys typed through XTest, and what Orca would speak read from its debug output.
#
#   tests/web/orca_test.sh [WEB_BUILD_DIR]   (build/web unless told; the packages:
#                                             scripts/install-deps.sh web orca)
#
# Checks that Ctrl+M lands on the cells with each one's name and state, that the arrows
# reach the page (Orca switches to focus mode), that Space is heard as the new state,
# that a neighbour is read with its description and, chosen, the new preview is said,
# and that OK's carpet is announced with its pattern in words.
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    build=$(cd "${1:-$root/build/web}" && pwd)
    [[ -f "$build/site/index.html" ]] ||
        { echo "orca_test: $build/site/index.html is not built" >&2; exit 2; }
    for command in orca openbox xdotool xvfb-run dbus-run-session chromium; do
        command -v "$command" >/dev/null ||
            { echo "orca_test: $command is missing (scripts/install-deps.sh web orca)" >&2; exit 2; }
    done
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # A home of its own for Orca's settings and the browser's profile. No speech server:
    # Orca logs what it would say all the same.
    status=0
    env -i PATH="$PATH" HOME="$scratch" LANG=C.UTF-8 SPEECHD_CMD=/bin/false \
        xvfb-run -a -s "-screen 0 1280x1024x24" \
        dbus-run-session -- "${BASH_SOURCE[0]}" --inside "$build" "$scratch" \
        2>"$scratch/stderr" || status=$?
    [[ $status -eq 0 ]] || tail -n 20 "$scratch/stderr" >&2
    exit "$status"
fi

build=$2
scratch=$3
log="$scratch/orca.log"
: >"$log"
failures=0
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# What Orca has spoken so far, one utterance a line.
spoken() {
    sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' \{0,1\}{'established.*$/\1/p" "$log"
}

# Waits, up to 20 seconds, for an utterance after the first $1 that is $2 exactly.
wait_for() {
    local after=$1 utterance=$2
    for _ in $(seq 200); do
        spoken | tail -n +"$((after + 1))" | grep -qxF -- "$utterance" && return 0
        sleep 0.1
    done
    return 1
}

# Types the keys $1 (xdotool's words), then checks that each of the utterances after it
# is heard, in any order.
keys_and_hear() {
    local keys=$1 before utterance
    shift
    before=$(spoken | wc -l)
    # shellcheck disable=SC2086  # several keys, one word each
    xdotool $keys
    for utterance in "$@"; do
        wait_for "$before" "$utterance" || fail "$keys: not heard: $utterance"
    done
    sleep 0.5  # what else it says comes with it
}

openbox >/dev/null 2>&1 &
pids+=($!)
# Orca writes its debug file through a block buffer; here each line goes out as written.
/usr/bin/python3 -c '
import builtins, runpy, sys
log = sys.argv[sys.argv.index("--debug-file") + 1]
opened = builtins.open
def line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    return opened(file, mode, 1 if file == log else buffering, *args, **kwargs)
builtins.open = line_buffered
runpy.run_path(sys.argv.pop(1), run_name="__main__")
' "$(command -v orca)" --replace --user-prefs "$scratch/orca" --debug-file "$log" >/dev/null 2>&1 &
pids+=($!)
wait_for 0 'Screen reader on.' || { echo "FAIL: Orca did not start"; exit 1; }

# As root Chromium starts only without its sandbox.
sandbox=()
[[ $(id -u) -ne 0 ]] || sandbox=(--no-sandbox)
chromium "${sandbox[@]}" --user-data-dir="$scratch/profile" --no-first-run --disable-gpu \
    --disable-background-networking --disable-component-update --disable-sync \
    --force-renderer-accessibility --lang=en-US --window-size=900,760 \
    "file://$build/site/index.html#pattern=101010101" >"$scratch/chromium.log" 2>&1 &
pids+=($!)
described='A self-similar carpet of a 3 x 3 pattern: top row on, off, on; middle row off, on, off; bottom row on, off, on (781 squares)'
wait_for 0 "$described" || { echo "FAIL: the page's carpet was not announced"; exit 1; }
sleep 1

# Orca 43 says nothing of the first box the page opens, whichever it is (About too): a
# look at About first. Ctrl and a letter with the modifier held by hand: xdotool's chord
# lets go of it first, and Orca's browse mode takes the lone letter for its own.
xdotool key F1
sleep 1
keys_and_hear "key Escape" 'Button1 push button.'

keys_and_hear "keydown ctrl key m keyup ctrl" \
    'Pattern: tool bar' 'row 1, column 1, on toggle button pressed.'
keys_and_hear "key Right" 'row 1, column 2, off toggle button not pressed.'
keys_and_hear "key space" 'pressed'
keys_and_hear "key Down" 'row 2, column 2, on toggle button pressed.'
keys_and_hear "key Tab" 'Neighbours, one cell away: tool bar' \
    'row 1, column 1 switched off: A self-similar carpet of a 3 x 3 pattern: top row off, on, on; middle row off, on, off; bottom row on, off, on (781 squares) push button.'
keys_and_hear "key Right" \
    'row 1, column 2 switched off: A self-similar carpet of a 3 x 3 pattern: top row on, off, on; middle row off, on, off; bottom row on, off, on (781 squares) push button.'
# Chosen, that neighbour is the pattern edited: the preview's description is said.
keys_and_hear "key Return" "Preview: $described"
keys_and_hear "key Escape" 'Button1 push button.'

# OK: the new carpet is announced, its pattern row by row.
keys_and_hear "keydown ctrl key m keyup ctrl" 'row 1, column 1, on toggle button pressed.'
keys_and_hear "key space" 'not pressed'
keys_and_hear "key Return" \
    'A self-similar carpet of a 3 x 3 pattern: top row off, off, on; middle row off, on, off; bottom row on, off, on (341 squares)'

# A pattern said as a number ("one hundred million ...") is heard nowhere.
if spoken | grep -q '[01]\{9\}'; then
    fail "a pattern was spoken as a number: $(spoken | grep '[01]\{9\}' | head -n 1)"
fi

if [[ $failures -ne 0 ]]; then
    echo "orca_test: $failures failures; what Orca said:"
    spoken
    exit 1
fi
echo "orca_test: passed"
