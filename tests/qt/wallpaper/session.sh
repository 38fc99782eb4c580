#!/bin/sh
# Runs the wallpaper tests of one way (portal, gsettings or none) in a scratch home, on a
# private session bus that starts no service, with the portal's stand-in on it for
# "portal" and a settings schema of the tests' own for "portal" and "gsettings".
# Usage: session.sh WAY TEST_PROGRAM
set -eu

way=$1
program=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ "${CARPET_WALLPAPER_INNER:-}" != 1 ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/share" "$scratch/bus" \
        "$scratch/portal"
    cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    if [ "$way" != none ]; then
        mkdir -p "$scratch/schemas"
        cp "$here/org.gnome.desktop.background.gschema.xml" "$scratch/schemas/"
        glib-compile-schemas "$scratch/schemas"
        GSETTINGS_SCHEMA_DIR=$scratch/schemas
        export GSETTINGS_SCHEMA_DIR
    fi
    # Only the scratch folders: the system's schemas and the user's settings stay unseen.
    HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config \
        XDG_DATA_DIRS=$scratch/share GSETTINGS_BACKEND=keyfile \
        CARPET_PORTAL_FOLDER=$scratch/portal CARPET_WALLPAPER_INNER=1
    export HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_DATA_DIRS GSETTINGS_BACKEND \
        CARPET_PORTAL_FOLDER CARPET_WALLPAPER_INNER
    status=0
    dbus-run-session --config-file="$scratch/bus.conf" -- "$0" "$way" "$program" || status=$?
    exit "$status"
fi

stand_in=
if [ "$way" = portal ]; then
    "${CARPET_STAND_IN_PYTHON:-python3}" "$here/portal_stand_in.py" "$CARPET_PORTAL_FOLDER" &
    stand_in=$!
    tries=0
    while [ ! -e "$CARPET_PORTAL_FOLDER/ready" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 500 ]; then
            echo "the portal's stand-in did not start" >&2
            kill "$stand_in"
            exit 1
        fi
        sleep 0.02
    done
fi
case $way in
    portal) filter='WallpaperThroughPortal.*' ;;
    gsettings) filter='WallpaperThroughGSettings.*' ;;
    *) filter='WallpaperWithNoWay.*' ;;
esac
status=0
"$program" --gtest_filter="$filter" || status=$?
if [ -n "$stand_in" ]; then
    kill "$stand_in"
    wait "$stand_in" || true
fi
exit "$status"
