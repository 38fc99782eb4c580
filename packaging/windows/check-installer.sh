#!/usr/bin/env bash
# Checks the Windows installer as a user gets it, under Wine in a throwaway prefix: it
# installs silently (/S) without administrator rights, the installed carpet.exe shows
# "Form1" and exits with 0 when closed, the Start-menu shortcut and the Add/Remove
# Programs entry are there, and the uninstaller removes the program, the shortcut and
# the entry and leaves no file behind.
# Usage: packaging/windows/check-installer.sh INSTALLER.exe PROGRAM_TESTS.exe
set -euo pipefail
# Everything under one virtual display: Wine's desktop process starts with the prefix
# and keeps the display it found.
if [ -z "${CARPET_CHECK_DISPLAY:-}" ]; then
    CARPET_CHECK_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
installer=$(realpath "$1")
program_tests=$(realpath "$2")
scratch=$(mktemp -d)
trap 'WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
fail() { echo "check-installer: $*" >&2; exit 1; }

wineboot --init >/dev/null 2>&1
# No window manager runs on the virtual display: windows that Wine manages itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
folder="$user_dir/AppData/Local/Programs/Carpet"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Carpet.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Carpet'
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -type f -print | sort); }
snapshot >"$scratch/before"

wine "$installer" /S
wineserver -w
for file in carpet.exe README.md LICENSE Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q Carpet || fail "no uninstall entry"
wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'Uninstall.exe' ||
    fail "the uninstall entry names no uninstaller"

# The installed program, started and closed as a user would.
windows_path="C:\\users\\$(basename "$user_dir")\\AppData\\Local\\Programs\\Carpet\\carpet.exe"
CARPET_EXE="$windows_path" wine "$program_tests" --gtest_filter='ProgramTest.ShowsForm1AndExitsWithZeroWhenClosed:ProgramFile.*' \
    >"$scratch/program.log" 2>&1 || { cat "$scratch/program.log" >&2; fail "the installed program failed"; }

wine "$folder/Uninstall.exe" /S
wineserver -w
sleep 1
[ ! -e "$folder" ] || fail "the program's folder is still there"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is still there"
fi
snapshot >"$scratch/after"
left=$(comm -13 "$scratch/before" "$scratch/after" | grep -v -e '^./users/[^/]*/Temp/' -e '/AppData/Local/Temp/' || true)
[ -z "$left" ] || fail "files left behind: $left"
echo "check-installer: $(basename "$installer") installs, runs and uninstalls cleanly"
