#!/usr/bin/env bash
# Runs a Windows test program under Wine as on a display of another DPI: in a prefix of
# its own (the build's prefix stays at 96), whose LogPixels says the DPI, on an X display
# of its own large enough for the window at 200 %.
# Usage: at_dpi.sh DPI PREFIX WINE_RUN PROGRAM
set -euo pipefail
if [ -z "${CARPET_DPI_DISPLAY:-}" ]; then
    CARPET_DPI_DISPLAY=1 exec xvfb-run -a -s "-screen 0 2560x1600x24" "$0" "$@"
fi
dpi="$1" prefix="$2" wine_run="$3" program="$4"
export CARPET_WINEPREFIX="$prefix" CARPET_WINE_UNMANAGED=1 CARPET_EXPECTED_DPI="$dpi"
# Wine takes the DPI from the user's desktop settings when a process starts.
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
status=0
"$wine_run" "$program" || status=$?
# Wine's server and desktop go with this display.
WINEPREFIX="$prefix" wineserver -w
exit "$status"
