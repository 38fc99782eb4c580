#!/usr/bin/env bash
# Photographs the programs after one press of their button, as a user sees them, each on
# a virtual display of its own: docs/screenshot-win32.png (the Windows program under
# Wine, in a Wine desktop that draws the window frame with Marlett's caption glyphs),
# docs/screenshot-win32-menu.png and docs/screenshot-win32-export.png (its context menu
# and export dialog), docs/screenshot-linux.png (the Linux program's window),
# docs/screenshot-linux-menu.png and docs/screenshot-linux-export.png (its context menu
# and export dialog) and docs/screenshot-web.png (the page in headless Chromium), with
# docs/screenshot-web-menu.png and docs/screenshot-web-export.png (its menu and its
# Export picture dialog). --into FOLDER writes them there instead of docs/.
# Usage: scripts/screenshot.sh [--into FOLDER] [win32] [linux] [web]   (all three when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
# The copy started on a virtual display is told the folder through the environment.
if [ "${1:-}" = --into ]; then
    CARPET_SHOTS=$2
    shift 2
fi
export CARPET_SHOTS=${CARPET_SHOTS:-docs}
mkdir -p "$CARPET_SHOTS"
# The README's pictures are of the English programs, whatever the desktop's language.
export LC_ALL=C.UTF-8 LANGUAGE=

# shellcheck source-path=SCRIPTDIR source=find_window.sh
. scripts/find_window.sh

# A window's place on the screen, as import's -crop takes it: WxH+X+Y.
geometry_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
        END {print w "x" h "+" x "+" y}'
}

# Runs on the virtual display: the Windows program in a Wine desktop.
photograph_win32() {
    local window
    cmake/wine-run.sh explorer /desktop=Carpet,1000x740 build/win32/app/win32/carpet.exe &
    window=$(find_window Form1)
    sleep 1
    # The button has the focus: Space presses it, wherever it is.
    xdotool key space
    sleep 1
    import -window "$window" "$CARPET_SHOTS"/screenshot-win32.png
    # The context menu is a window of its own above the form: the screen is taken where
    # the form is.
    xdotool key shift+F10
    sleep 1
    import -window root -crop "$(geometry_of "$window")" +repage "$CARPET_SHOTS"/screenshot-win32-menu.png
    xdotool key Escape
    # The export dialog, centred over the form: taken where the form is, as the menu.
    sleep 0.5
    xdotool key ctrl+e
    sleep 1.5
    import -window root -crop "$(geometry_of "$window")" +repage "$CARPET_SHOTS"/screenshot-win32-export.png
    xdotool key Escape
    WINEPREFIX="$CARPET_WINEPREFIX" wineserver -k
}

# Runs on the virtual display: the Linux program.
photograph_linux() {
    local program window dialog
    build/native/app/qt/carpet &
    program=$!
    window=$(find_window Form1)
    sleep 1
    xdotool windowfocus --sync "$window" key --window "$window" space
    sleep 1
    import -window "$window" "$CARPET_SHOTS"/screenshot-linux.png
    # The context menu, a window of its own above the form: the screen where the form is.
    xdotool key --window "$window" shift+F10
    sleep 1
    import -window root -crop "$(geometry_of "$window")" +repage "$CARPET_SHOTS"/screenshot-linux-menu.png
    xdotool key Escape
    sleep 0.5
    # The export dialog, as Ctrl+E opens it.
    xdotool windowfocus --sync "$window" key --window "$window" ctrl+e
    dialog=$(find_window "Export picture")
    sleep 1
    import -window "$dialog" "$CARPET_SHOTS"/screenshot-linux-export.png
    xdotool key Escape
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
    echo "wrote $CARPET_SHOTS/screenshot-win32.png, $CARPET_SHOTS/screenshot-win32-menu.png and $CARPET_SHOTS/screenshot-win32-export.png"
fi

if [[ " $wanted " == *" linux "* ]]; then
    cmake --preset native >/dev/null
    cmake --build --preset native --target carpet
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display linux
    echo "wrote $CARPET_SHOTS/screenshot-linux.png, $CARPET_SHOTS/screenshot-linux-menu.png and $CARPET_SHOTS/screenshot-linux-export.png"
fi

if [[ " $wanted " == *" web "* ]]; then
    cmake --preset web >/dev/null
    cmake --build --preset web
    /usr/bin/python3 - "$PWD/build/web/site/index.html" "$CARPET_SHOTS"/screenshot-web{,-menu,-export}.png <<'PY'
import os, shutil, sys, time
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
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
form = driver.find_element(By.ID, "Form1")
form.screenshot(sys.argv[2])
# The menu where a right click near the drawing area's top left corner opens it.
canvas = driver.find_element(By.ID, "PaintBox1")
ActionChains(driver).move_to_element_with_offset(canvas, -200, -170).context_click().perform()
time.sleep(0.3)
form.screenshot(sys.argv[3])
ActionChains(driver).send_keys(Keys.ESCAPE).key_down(Keys.CONTROL).send_keys("e").key_up(Keys.CONTROL).perform()
time.sleep(0.3)
form.screenshot(sys.argv[4])
driver.quit()
PY
    echo "wrote $CARPET_SHOTS/screenshot-web.png, $CARPET_SHOTS/screenshot-web-menu.png and $CARPET_SHOTS/screenshot-web-export.png"
fi
