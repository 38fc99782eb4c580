#!/usr/bin/env bash
# Checks the Windows installer as a user gets it, under Wine in a throwaway prefix: it
# installs silently (/S) without administrator rights and starts nothing, the installed
# carpet.exe shows "Form1" and exits with 0 when closed, the readme and licence are
# Windows text, the Start-menu shortcut and the Add/Remove Programs entry (with its size
# and links) are there, and the uninstaller removes the program, the shortcut, the entry
# and the settings the program kept, and leaves no file behind. Then a user's install
# through its pages, pressing Enter on each, ends in the Finish page's "Run Carpet", which
# opens the program. Started under a German locale its pages are German, under one it has
# no catalogue for English.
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
# The frames Wine draws itself need Marlett for their caption buttons.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wineserver -w
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
folder="$user_dir/AppData/Local/Programs/Carpet"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Carpet.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Carpet'
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -type f -print | sort); }
snapshot >"$scratch/before"
# The user's registry as text: its keys, and every line that names the program.
registry() {
    wine regedit /E "$scratch/registry.reg" HKEY_CURRENT_USER
    wineserver -w
    iconv -f UTF-16 -t UTF-8 "$scratch/registry.reg" | tr -d '\r'
}
registry >"$scratch/registry-before"

# Prints the value of one entry of the uninstall key, or nothing.
entry() {
    wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }' || true
}
# Waits up to a minute for a window of this exact title; true when it appears.
window_appears() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

wine "$installer" /S
wineserver -w
for file in carpet.exe README.txt LICENSE.txt Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
for file in README.txt LICENSE.txt; do
    # Every line ends in CRLF, as Notepad wants it.
    [ "$(grep -c $'\r$' "$folder/$file")" = "$(wc -l <"$folder/$file")" ] ||
        fail "$file has lines without CRLF"
done
grep -q '^Carpet [0-9]' "$folder/README.txt" || fail "README.txt does not name the program"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
[ "$(entry DisplayName)" = Carpet ] || fail "no uninstall entry"
entry UninstallString | grep -q 'Uninstall.exe' || fail "the uninstall entry names no uninstaller"
for name in URLInfoAbout HelpLink; do
    entry "$name" | grep -q '^https://' || fail "the uninstall entry's $name is '$(entry "$name")'"
done
# A size in kilobytes, near what the folder holds.
size=$(($(entry EstimatedSize)))
on_disk=$(du -sk "$folder" | cut -f1)
if [ "$size" -le 0 ] || [ "$size" -gt $((on_disk + 8)) ] || [ $((size * 2)) -lt "$on_disk" ]; then
    fail "the uninstall entry's EstimatedSize is $size kB for $on_disk kB installed"
fi
# Carpet is offered for PNG and SVG pictures ("Open with"), and is the default for neither.
classes='HKCU\Software\Classes'
for type in .png .svg; do
    wine reg query "$classes\\Applications\\carpet.exe\\SupportedTypes" /v "$type" >/dev/null 2>&1 ||
        fail "carpet.exe does not list $type among its types"
    wine reg query "$classes\\$type\\OpenWithProgids" /v Carpet.Picture >/dev/null 2>&1 ||
        fail "$type does not offer Carpet"
    # reg shows a default that no one set as "(value not set)".
    default=$(wine reg query "$classes\\$type" /ve 2>/dev/null | tr -d '\r' |
        sed -n 's/.*REG_SZ *//p' | grep -v -x '(value not set)' || true)
    [ -z "$default" ] || fail "the install made $default the default for $type"
done
for key in "$classes\\Applications\\carpet.exe" "$classes\\Carpet.Picture"; do
    wine reg query "$key\\shell\\open\\command" /ve 2>/dev/null | tr -d '\r' |
        grep -q 'Programs\\Carpet\\carpet.exe" "%1"$' || fail "$key opens no file with carpet.exe"
done
# A silent install starts nothing.
! xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 ||
    fail "the silent install started the program"

# The installed program, started and closed as a user would.
windows_path="C:\\users\\$(basename "$user_dir")\\AppData\\Local\\Programs\\Carpet\\carpet.exe"
CARPET_EXE="$windows_path" wine "$program_tests" --gtest_filter='ProgramTest.ShowsForm1AndExitsWithZeroWhenClosed:ProgramTest.OpensThePictureItsCommandLineNames:ProgramFile.*' \
    >"$scratch/program.log" 2>&1 || { cat "$scratch/program.log" >&2; fail "the installed program failed"; }

# The command registered for "Open with", run as Explorer runs it, on a file that holds no
# carpet: the program starts with it, and Open's box says why over the window.
command=$(wine reg query "$classes\\Carpet.Picture\\shell\\open\\command" /ve 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ *//p')
program=$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<<"$command")
[ -n "$program" ] || fail "the registered command is '$command'"
printf 'no carpet here\n' >"$WINEPREFIX/drive_c/notes.png"
wine "$program" 'C:\notes.png' >/dev/null 2>&1 &
window_appears 'No carpet opened' || fail "the registered command opened no box for a file without a carpet"
wineserver -k
wait
rm "$WINEPREFIX/drive_c/notes.png"

# What the program keeps between runs, as it writes it once a user has exported.
settings_key='HKCU\Software\Carpet'
wine reg add "$settings_key" /v ExportSize /t REG_SZ /d 1234 /f >/dev/null 2>&1
wine reg add "$settings_key" /v LastFolder /t REG_SZ /d 'C:\users' /f >/dev/null 2>&1
wine reg query "$settings_key" /v ExportSize >/dev/null 2>&1 || fail "could not lay out the program's settings"

wine "$folder/Uninstall.exe" /S
wineserver -w
sleep 1
if wine reg query "$settings_key" >/dev/null 2>&1; then
    fail "the program's settings ($settings_key) are still there"
fi
[ ! -e "$folder" ] || fail "the program's folder is still there"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is still there"
fi
snapshot >"$scratch/after"
# Nothing of the program stays in the registry: no key but the system's own folders that
# Windows always has, and no value naming it.
registry >"$scratch/registry-after"
keys_left=$(comm -13 <(grep '^\[' "$scratch/registry-before" | sort) <(grep '^\[' "$scratch/registry-after" | sort) |
    grep -v -x -e '\[HKEY_CURRENT_USER\\Software\\Classes\]' \
        -e '\[HKEY_CURRENT_USER\\Software\\Classes\\Applications\]' \
        -e '\[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\]' || true)
[ -z "$keys_left" ] || fail "registry keys left behind: $keys_left"
values_left=$(comm -13 <(grep -i carpet "$scratch/registry-before" | sort) <(grep -i carpet "$scratch/registry-after" | sort) || true)
[ -z "$values_left" ] || fail "registry values left behind: $values_left"
left=$(comm -13 "$scratch/before" "$scratch/after" | grep -v -e '^./users/[^/]*/Temp/' -e '/AppData/Local/Temp/' || true)
[ -z "$left" ] || fail "files left behind: $left"

# A user's install: Enter on each page takes the default button (Next, Next, Install,
# Finish with "Run Carpet" ticked), until the program's window opens.
wine "$installer" >/dev/null 2>&1 &
window_appears 'Carpet Setup' || fail "the installer shows no window"
for _ in $(seq 60); do
    xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 && break
    # The installer's window keeps the keyboard focus from page to page.
    xdotool key Return
    sleep 1
done
window_appears Form1 || fail "the Finish page's Run Carpet opened no program"
[ -f "$folder/carpet.exe" ] || fail "the install through the pages installed nothing"
wineserver -k

# In the user's display language, which Wine takes from LANG where the C library has the
# locale (compiled here, LOCPATH, as the system may lack it): NSIS's German words its
# title; Swedish, which the installer has no catalogue for, is English.
locales="$scratch/locales"
mkdir -p "$locales"
for locale in de_DE sv_SE; do
    localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8"
done
for run in "de_DE:Installation von Carpet" "sv_SE:Carpet Setup"; do
    LOCPATH="$locales" LANG="${run%%:*}.UTF-8" LC_ALL='' LANGUAGE='' wine "$installer" >/dev/null 2>&1 &
    window_appears "${run#*:}" || fail "under ${run%%:*} the installer is not titled ${run#*:}"
    wineserver -k
    wait
done
echo "check-installer: $(basename "$installer") installs (silently and through its pages), runs and uninstalls cleanly, in the user's language"
