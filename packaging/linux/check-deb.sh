#!/usr/bin/env bash
# Checks the .deb as a user gets it: lintian finds nothing, not even an information tag,
# it installs into a scratch root with dpkg, its desktop entry and metainfo pass their
# validators, its icons are there in every size, and the installed carpet-render runs.
# Usage: packaging/linux/check-deb.sh carpet_X.Y.Z_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Errors, warnings and information tags alike (lintian shows the last only when asked).
report=$(lintian --display-info --fail-on error,warning,info "$deb" 2>&1 |
    grep -v '^running with root privileges' || true)
if [ -n "$report" ]; then
    echo "check-deb: lintian: $report" >&2
    exit 1
fi

# A dpkg database of its own: the system's packages stay as they are. The dependencies
# are the system's, so they are not looked for in there.
mkdir -p "$scratch/root/var/lib/dpkg/info" "$scratch/root/var/lib/dpkg/updates"
touch "$scratch/root/var/lib/dpkg/status"
dpkg --root="$scratch/root" --force-depends --force-script-chrootless --force-not-root \
    --log=/dev/null -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
    { cat "$scratch/dpkg.log" >&2; exit 1; }
dpkg --root="$scratch/root" -s carpet | grep -q '^Status: install ok installed'

root="$scratch/root/usr"
# The application's id names the desktop entry, the metainfo and the icons.
desktop=$(find "$root/share/applications" -name '*.desktop')
[ "$(echo "$desktop" | wc -w)" = 1 ] || { echo "check-deb: desktop entries: $desktop" >&2; exit 1; }
app_id=$(basename "$desktop" .desktop)
desktop-file-validate "$root/share/applications/$app_id.desktop"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/$app_id.metainfo.xml" >/dev/null
for size in 16 32 48 64 128 256; do
    file "$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png" |
        grep -q "PNG image data, $size x $size" || { echo "check-deb: no ${size}px icon" >&2; exit 1; }
done
test -s "$root/share/icons/hicolor/scalable/apps/$app_id.svg"

# What the package says of the programs names what they write and do: the description,
# the metainfo's and its release's, and the changelog's.
metainfo="$root/share/metainfo/$app_id.metainfo.xml"
describes() {
    local what=$1 text=$2 word
    shift 2
    for word in "$@"; do
        grep -qi -- "$word" <<<"$text" || { echo "check-deb: $what does not name $word" >&2; exit 1; }
    done
}
pictures=(PNG SVG PDF poster print)
describes "the Description" "$(dpkg-deb -f "$deb" Description)" "${pictures[@]}"
describes "the metainfo's description" \
    "$(sed -n '/<\/name>/,/<launchable/{/<description>/,/<\/description>/p}' "$metainfo")" "${pictures[@]}"
describes "the release's description" \
    "$(sed -n '/<release /,/<\/release>/p' "$metainfo")" "${pictures[@]}" "web page"
describes "the changelog" "$(zcat "$root/share/doc/carpet/changelog.gz")" "${pictures[@]}" "web page"
zcat "$root/share/man/man1/carpet-render.1.gz" | grep -q '^\.SH OPTIONS'
# The manual pages in the catalogues' languages.
for catalogue in "$(dirname "$0")"/../../po/man/*.po; do
    language=$(basename "$catalogue" .po)
    for page in carpet carpet-render; do
        zcat "$root/share/man/$language/man1/$page.1.gz" | grep -q '^\.TH' ||
            { echo "check-deb: no $language manual page for $page" >&2; exit 1; }
    done
done

version=$("$root/bin/carpet-render" --version | sed -n 1p)
[ "$version" = "carpet-render $(dpkg-deb -f "$deb" Version)" ] ||
    { echo "check-deb: installed carpet-render says '$version'" >&2; exit 1; }
"$root/bin/carpet-render" --pattern 111101111 -o "$scratch/carpet.png"
"$root/bin/carpet-render" --from "$scratch/carpet.png" --format pattern | grep -qx 111101111
test -x "$root/bin/carpet"
for completion in bash-completion/completions/carpet-render bash-completion/completions/carpet \
    zsh/vendor-completions/_carpet-render zsh/vendor-completions/_carpet \
    fish/vendor_completions.d/carpet-render.fish fish/vendor_completions.d/carpet.fish; do
    test -s "$root/share/$completion" || { echo "check-deb: no $completion" >&2; exit 1; }
done
# The package's autopkgtests, against the programs installed in the scratch root.
tests=$(dirname "$0")/../../debian/tests
mapfile -t names < <(sed -n 's/^Tests: //p' "$tests/control" | tr ' ' '\n')
for name in "${names[@]}"; do
    mkdir "$scratch/test-$name"
    PATH="$root/bin:$PATH" AUTOPKGTEST_TMP="$scratch/test-$name" "$tests/$name" >/dev/null ||
        { echo "check-deb: the autopkgtest $name failed" >&2; exit 1; }
done
echo "check-deb: $(basename "$deb") is clean, installs and runs"
