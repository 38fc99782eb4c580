#!/usr/bin/env bash
# Photographs the programs after one press of their button, as a user sees them, each on
# a virtual display of its own: docs/screenshot-win32.png (the Windows program under
# Wine, in a Wine desktop that draws the window frame with Marlett's caption glyphs),
# docs/screenshot-win32-menu.png (its context menu), docs/screenshot-linux.png (the Linux
# program's window) and docs/screenshot-web.png (the page in headless Chromium).
# Usage: scripts/screenshot.sh [win32] [linux] [web]   (all three when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
# The README's pictures are of the English programs, whatever the desktop's language.
export LC_ALL=C.UTF-8 LANGUAGE=

# Waits for a window of this exact title and prints its X window id.
find_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    echo "screenshot: no window \"$1\" appeared" >&2
    return 1
}

# Runs on the virtual display: the Windows program in a Wine desktop.
photograph_win32() {
    local window geometry
    cmake/wine-run.sh explorer /desktop=Carpet,1000x740 build/win32/app/win32/carpet.exe &
    window=$(find_window Form1)
    sleep 1
    # The button has the focus: Space presses it, wherever it is.
    xdotool key space
    sleep 1
    import -window "$window" docs/screenshot-win32.png
    # The context menu is a window of its own above the form: the screen is taken where
    # the form is.
    xdotool key shift+F10
    sleep 1
    geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
        END {print w "x" h "+" x "+" y}')
    import -window root -crop "$geometry" +repage docs/screenshot-win32-menu.png
    xdotool key Escape
    WINEPREFIX="$CARPET_WINEPREFIX" wineserver -k
}

# Runs on the virtual display: the Linux program.
photograph_linux() {
    local program window
    build/native/app/qt/carpet &
    program=$!
    window=$(find_window Form1)
    sleep 1
    xdotool windowfocus --sync "$window" key --window "$window" space
    sleep 1
    import -window "$window" docs/screenshot-linux.png
    kill "$program"
}

# The script itself, started again on a virtual display for one photograph.
if [ "${1:-}" = --on-display ]; then
    "photograph_$2"
    exit
fi

wanted="${*:-win32 linux web}"
scripts/install-deps.sh native win32 web screenshot

if [[ " $wanted " == *" win32 "* ]]; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 --target carpet
    CARPET_WINEPREFIX="$PWD/build/win32/wineprefix" CARPET_WINE_UNMANAGED=1 \
        xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display win32
    echo "wrote docs/screenshot-win32.png and docs/screenshot-win32-menu.png"
fi

if [[ " $wanted " == *" linux "* ]]; then
    cmake --preset native >/dev/null
    cmake --build --preset native --target carpet
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display linux
    echo "wrote docs/screenshot-linux.png"
fi

if [[ " $wanted " == *" web "* ]]; then
    cmake --preset web >/dev/null
    cmake --build --preset web
    /usr/bin/python3 - "$PWD/build/web/site/index.html" docs/screenshot-web.png <<'PY'
import os, shutil, sys, time
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
options = webdriver.ChromeOptions()
options.binary_location = shutil.which("chromium")
for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--force-device-scale-factor=1",
             "--window-size=800,700"):
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(options=options, service=Service(shutil.which("chromedriver")))
driver.get("file://" + sys.argv[1])
time.sleep(1)
driver.find_element(By.ID, "Button1").click()
time.sleep(0.3)
driver.find_element(By.ID, "Form1").screenshot(sys.argv[2])
driver.quit()
PY
    echo "wrote docs/screenshot-web.png"
fi
