#!/usr/bin/env bash
# Runs a Windows program under Wine in a throwaway prefix inside the build folder,
# creating the prefix once (serialised, so parallel tests can share it).
# CARPET_WINE_UNMANAGED=1 makes a prefix for a display without a window manager.
set -euo pipefail
WINEPREFIX="${CARPET_WINEPREFIX:?set CARPET_WINEPREFIX to the prefix folder}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.carpet-ready" ]; then
        wineboot --init >/dev/null 2>&1
        # No window manager runs on the test display: unmanaged windows spare Wine its
        # wait for one at every map and unmap.
        [ "${CARPET_WINE_UNMANAGED:-0}" != 1 ] ||
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.carpet-ready"
    fi
    # Wine draws the caption buttons of the frames it draws itself with Marlett, and
    # finds fonts in the prefix or through fontconfig, never in its own fonts folder.
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ ! -f "$fonts/marlett.ttf" ]; then
        cp /usr/share/wine/fonts/marlett.ttf "$fonts/" ||
            { echo "wine-run: no Marlett font (Debian's fonts-wine)" >&2; exit 1; }
    fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
