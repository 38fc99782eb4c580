#!/usr/bin/env bash
# Photographs the real Windows program under Wine on a virtual display, after one press
# of its button: docs/screenshot-win32.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh win32 screenshot

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target carpet
export CARPET_WINEPREFIX="$PWD/build/win32/wineprefix" CARPET_WINE_UNMANAGED=1

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    # A Wine desktop draws the window frame, as Windows does.
    cmake/wine-run.sh explorer /desktop=Carpet,1000x740 build/win32/app/win32/carpet.exe &
    for _ in $(seq 100); do
        xwininfo -root -tree | grep -q "\"Form1\"" && break
        sleep 0.2
    done
    sleep 1
    geometry=$(xwininfo -root -tree | grep "\"Form1\"" | grep -o "[0-9]*x[0-9]*+[0-9]*+[0-9]*" | head -1)
    read -r width height left top <<<"$(echo "$geometry" | tr "x+" "  ")"
    # The button, from the frame: 4-pixel borders and the caption above the client area.
    border=$(( (width - 660) / 2 ))
    caption=$(( height - 510 - 2 * border ))
    xdotool mousemove $((left + border + 576 + 37)) $((top + border + caption + 8 + 12)) click 1
    sleep 1
    xdotool mousemove 5 5
    sleep 0.5
    import -window root -crop "${width}x${height}+${left}+${top}" +repage docs/screenshot-win32.png
    WINEPREFIX="$CARPET_WINEPREFIX" wineserver -k
'
echo "wrote docs/screenshot-win32.png"
