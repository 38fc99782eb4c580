#!/usr/bin/env bash
# The Linux window read aloud by Orca, as a blind user hears it: on a virtual display
# with a window manager, a D-Bus session and the accessibility bus, keys typed through
# XTest, and what Orca would speak read from its debug output.
#
#   tests/qt/orca_test.sh [BUILD_DIR]     (build/native unless told; the packages:
#                                          scripts/install-deps.sh orca)
#
# Checks that the window is a frame, that a menu opened from the keyboard speaks its
# first item and keeps Orca's focus, that the export dialog's file type is read with its
# value and its colour buttons with their colours, that the print dialog's Colours tab is
# reached by keys and its colour buttons read with their colours, swapped ones too, that
# the pattern editor reads its cells and speaks one toggled, and that after a press,
# Ctrl+Z, Ctrl+Y, Ctrl+O and Ctrl+V the new carpet's description is spoken once, its
# pattern row by row in words.
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    build=$(cd "${1:-$root/build/native}" && pwd)
    for program in "$build/app/qt/carpet" "$build/tools/carpet-render"; do
        [[ -x "$program" ]] || { echo "orca_test: $program is not built" >&2; exit 2; }
    done
    for command in orca openbox xdotool xvfb-run dbus-run-session; do
        command -v "$command" >/dev/null ||
            { echo "orca_test: $command is missing (scripts/install-deps.sh orca)" >&2; exit 2; }
    done
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # A home of its own: Orca's settings and the dialogs' history stay in it. No speech
    # server: Orca logs what it would say all the same.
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

# Waits, up to 20 seconds, for an utterance after the first $1 that matches $2.
wait_for() {
    local after=$1 pattern=$2
    for _ in $(seq 200); do
        spoken | tail -n +"$((after + 1))" | grep -q -- "$pattern" && return 0
        sleep 0.1
    done
    return 1
}

# Presses the key $1, up to $3 times, until Orca says where the focus went with words
# that match $2. Each time Orca's sentence about the new focus (it ends in a full stop;
# the key's own echo does not) is awaited, and a moment for the rest of it, so that no
# key goes past the one wanted.
press_until() {
    local key=$1 pattern=$2 tries=$3 before
    for _ in $(seq "$tries"); do
        before=$(spoken | wc -l)
        xdotool key "$key"
        wait_for "$before" '\.$' || return 1
        sleep 0.5
        spoken | tail -n +"$((before + 1))" | grep -q -- "$pattern" && return 0
    done
    return 1
}

# Presses the key $1 and waits for an utterance that matches $2; fails with $3 if none comes.
key_then_hear() {
    local key=$1 pattern=$2 reason=$3 before
    before=$(spoken | wc -l)
    xdotool key "$key"
    wait_for "$before" "$pattern" || fail "$reason"
}

# The carpets announced after the first $1 utterances: their nine flags, one a line, from
# the rows said in words.
announced() {
    spoken | tail -n +"$(($1 + 1))" |
        sed -n 's/^notification .*top row \(.*\); middle row \(.*\); bottom row \(.*\) ([0-9].*$/\1, \2, \3/p' |
        sed 's/off/0/g; s/on/1/g; s/, //g'
}

# Types keys, then checks that one carpet (with the flags $2, when given) is announced;
# its flags are left in $heard.
heard=
press_and_hear() {
    local keys=$1 flags=${2:-} before
    heard=
    before=$(spoken | wc -l)
    # shellcheck disable=SC2086  # several keys, one word each
    xdotool key --delay 50 $keys
    if ! wait_for "$before" '^notification '; then
        fail "$keys: no carpet announced"
        return
    fi
    sleep 1  # a second announcement would come at once
    heard=$(announced "$before")
    if [[ $(wc -l <<<"$heard") -ne 1 ]]; then
        fail "$keys: announced $(wc -l <<<"$heard") times: $heard"
    elif [[ -n "$flags" && "$heard" != "$flags" ]]; then
        fail "$keys: announced $heard, not $flags"
    fi
}

openbox >/dev/null 2>&1 &
pids+=($!)
# Orca writes its debug file through a block buffer; here each line goes out as written,
# so that what it says is seen as it says it.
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
wait_for 0 'Screen reader on' || { echo "FAIL: Orca did not start"; exit 1; }

picture="$scratch/opened.png"
"$build/tools/carpet-render" --pattern 101010101 -o "$picture"

cd "$scratch"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$build/app/qt/carpet" >/dev/null 2>&1 &
pids+=($!)
wait_for 0 '^Button1 push button' || { echo "FAIL: the window was not read"; exit 1; }
spoken | grep -qx 'Form1 frame\.' || fail "the window is not read as a frame"

press_and_hear space
first=$heard
press_and_hear space
second=$heard
press_and_hear ctrl+z "$first"
press_and_hear ctrl+y "$second"

# Ctrl+O: the name typed into the dialog, then Enter.
key_then_hear ctrl+o 'dialog' "the open dialog was not read"
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$picture"
press_and_hear Return 101010101

# Ctrl+V: the opened carpet copied, a step back, and pasted.
xdotool key ctrl+c
press_and_hear ctrl+z "$second"
press_and_hear ctrl+v 101010101

# A menu opened from the keyboard is read from its first item, and Orca stays in it.
before=$(spoken | wc -l)
xdotool key shift+F10
wait_for "$before" '^Copy picture' || fail "the menu's first item was not read"
sleep 1
if spoken | tail -n +"$((before + 1))" | grep -q '^Form1 frame'; then
    fail "the window took Orca's focus back from the open menu"
fi
xdotool key Escape
sleep 0.5

# The export dialog's file type is read with the type chosen.
key_then_hear ctrl+e 'Export picture' "the export dialog was not read"
sleep 1
before=$(spoken | wc -l)
xdotool key Tab
sleep 0.5
xdotool key Tab
wait_for "$before" 'File type' || fail "the file type box was not read"
sleep 1
# Its value comes with it, or after a pause as the next utterance.
spoken | tail -n +"$((before + 1))" | grep -A 1 'File type' | grep -q 'PNG picture' ||
    fail "the file type box was read without its value"
# The colour buttons are read with their colours.
key_then_hear Tab 'Outline colour: #000000' "the outline colour button was not read"
key_then_hear Tab 'Fill colour: #ffffff' "the fill colour button was not read"
xdotool key Escape
sleep 0.5

# The print dialog's Colours tab, behind its "Options >>" button (Alt+O), reached by
# Tab to the tabs and the arrow to it; its colour buttons are read with their colours,
# and with the other's after Swap, pressed by its access key and then by Space. Escape
# prints nothing.
key_then_hear ctrl+p 'Print dialog' "the print dialog was not read"
sleep 1
xdotool key alt+o
sleep 0.5
if ! press_until Tab 'page tab list' 30; then
    fail "Tab never reached the print dialog's tabs"
elif ! press_until Right '^Colours page tab' 5; then
    fail "the Colours tab was not read"
else
    key_then_hear Tab 'Outline colour: #000000' \
        "the print dialog's outline colour button was not read"
    sleep 1
    key_then_hear Tab 'Fill colour: #ffffff' \
        "the print dialog's fill colour button was not read"
    sleep 1
    # Alt+W presses Swap, the focus staying where it was; on the other colour button and
    # back, they are read with the colours swapped.
    xdotool key alt+w
    sleep 1
    key_then_hear shift+Tab 'Outline colour: #ffffff' \
        "the outline colour button was not read swapped to #ffffff"
    sleep 1
    key_then_hear Tab 'Fill colour: #000000' \
        "the fill colour button was not read swapped to #000000"
    sleep 1
    # Space on Swap swaps them back.
    key_then_hear Tab '^Swap colours' "Tab did not reach Swap"
    sleep 1
    xdotool key space
    sleep 0.5
    key_then_hear shift+Tab 'Fill colour: #ffffff' \
        "the fill colour button was not read swapped back to #ffffff"
    sleep 1
fi
key_then_hear Escape '^Form1 frame' "Escape did not close the print dialog"
sleep 0.5
printed=$(find "$scratch" -name '*.pdf')
[[ -z "$printed" ]] || fail "the print dialog printed on Escape: $printed"

# Edit pattern: the cell focused is read by its name, and a cell toggled is spoken
# with its new state; Escape leaves the carpet as it was.
before=$(spoken | wc -l)
xdotool key ctrl+m
wait_for "$before" 'Edit pattern' || fail "the pattern editor was not read"
wait_for "$before" '^row 1, column 1, ' || fail "the focused cell was not read"
sleep 1
before=$(spoken | wc -l)
xdotool key Right
wait_for "$before" '^row 1, column 2, ' || fail "the cell moved to was not read"
sleep 1
state=$(spoken | tail -n +"$((before + 1))" | sed -n 's/^row 1, column 2, \(on\|off\).*$/\1/p' |
    head -n 1)
toggled=$([[ "$state" == on ]] && echo off || echo on)
key_then_hear space "row 1, column 2, $toggled" \
    "the toggled cell was not spoken as $toggled (it was $state)"
sleep 1
xdotool key Escape
sleep 0.5

# A pattern said as a number ("one hundred million ...") is heard nowhere.
if spoken | grep -q '[01]\{9\}'; then
    fail "a pattern was spoken as a number: $(spoken | grep '[01]\{9\}' | head -n 1)"
fi

xdotool key ctrl+q
if [[ $failures -ne 0 ]]; then
    echo "orca_test: $failures failures; what Orca said:"
    spoken
    exit 1
fi
echo "orca_test: passed"
