#!/usr/bin/env bash
# Runs a Windows program under Wine in a throwaway prefix inside the build folder,
# creating the prefix once (serialised, so parallel tests can share it).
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
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.carpet-ready"
    fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
