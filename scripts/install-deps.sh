#!/usr/bin/env bash
# Installs the Debian packages that the builds and tests need and the machine lacks.
# Usage: scripts/install-deps.sh [GROUP...], the groups window, native, win32, web,
# screenshot, peers, bench, package, fuzz and orca (native, win32 and web when none is named)
set -euo pipefail

# Every build checks the translations (po/) and makes the core's table of them.
catalogues=(gettext python3)
# The Linux window alone (scripts/run.sh): with libpng and zlib for its PNGs and the PDFs
# it exports, gio for GNOME's background settings, and Qt's own translations for its
# dialogs.
window=(cmake ninja-build g++ qt6-base-dev libgl-dev libx11-dev pkg-config libpng-dev
        zlib1g-dev libglib2.0-dev qt6-translations-l10n "${catalogues[@]}")
# Everything the Linux build and its tests need: po4a translates the manual pages, and
# bash (with bash-completion), zsh and fish try the shell completions; xdotool and
# ImageMagick find and capture the window the desktop entry opens; poppler, qpdf and
# Ghostscript read the PDFs back; a private session bus (dbus-daemon) with a stand-in
# portal (python3-dbus, python3-gi) and a schema of the tests' own (libglib2.0-bin) try
# the desktop background.
native=("${window[@]}" libcli11-dev libgtest-dev po4a
        libbenchmark-dev clang-format shellcheck desktop-file-utils appstream qpdf poppler-utils
        ghostscript
        libxtst-dev xvfb xauth xclip bash-completion zsh fish xdotool imagemagick
        dbus-daemon python3-dbus python3-gi libglib2.0-bin)
win32=("${catalogues[@]}" cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
       libz-mingw-w64-dev googletest wine wine32:i386 fonts-wine xvfb xauth ghostscript
       poppler-utils locales)
screenshot=(xdotool x11-utils imagemagick)
# The renderer's peers: cairo and Pillow drawing the same squares, and libvips (its
# command line) writing the same 1-bit pixels.
peers=(gcc pkg-config libcairo2-dev python3 python3-pil libvips-tools)
# The windows timed on a virtual display (bench/faces.sh): Xvfb and the X client's libraries;
# openbox, the window manager the save-memory measurement runs under.
bench=(xvfb libx11-dev libxext-dev libxtst-dev openbox)
# The web page and its tests in headless Chromium (its prints rasterised by poppler).
web=("${catalogues[@]}" emscripten nodejs terser chromium chromium-driver python3 python3-selenium python3-pil
     poppler-utils)
# Making and checking the Debian source package and the .deb (dpkg-buildpackage with
# debhelper, which checks that the native group's build dependencies are there) and the
# Windows installer.
package=(dpkg-dev debhelper lintian file unzip desktop-file-utils appstream nsis xdotool)
# The recipe reader's fuzzer: clang with libFuzzer and the sanitizers' runtimes, and
# llvm-symbolizer, which names the functions in its reports.
fuzz=("${catalogues[@]}" cmake ninja-build clang-14 libclang-rt-14-dev llvm-14 libpng-dev zlib1g-dev)
# The Linux window read aloud by Orca on a virtual display (tests/qt/orca_test.sh).
orca=(orca dbus at-spi2-core openbox xdotool xvfb xauth)

# The page deflates its PNGs with pako, and its tests check it with axe-core, both from
# npm at package-lock.json's versions, into node_modules/ beside package.json.
npm_checks=0
install_npm_packages() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    if [[ $npm_checks -eq 1 && ( ! -f "$root/node_modules/axe-core/axe.min.js" ||
          ! -f "$root/node_modules/pako/dist/pako_deflate.min.js" ) ]]; then
        echo "install-deps: installing the npm packages of package-lock.json"
        (cd "$root" && npm ci --no-audit --no-fund)
    fi
}

wanted=()
for group in "${@:-native win32 web}"; do
    for name in $group; do
        case "$name" in
            window) wanted+=("${window[@]}") ;;
            native) wanted+=("${native[@]}") ;;
            win32) wanted+=("${win32[@]}") ;;
            screenshot) wanted+=("${screenshot[@]}") ;;
            peers) wanted+=("${peers[@]}") ;;
            bench) wanted+=("${bench[@]}") ;;
            package) wanted+=("${package[@]}") ;;
            web) wanted+=("${web[@]}")
                 # Debian's nodejs comes without npm; a node from elsewhere may bring its own.
                 command -v npm >/dev/null || wanted+=(npm)
                 npm_checks=1 ;;
            fuzz) wanted+=("${fuzz[@]}") ;;
            orca) wanted+=("${orca[@]}") ;;
            *) echo "install-deps: unknown group '$name' (window, native, win32, web, screenshot, peers, bench, package, fuzz or orca)" >&2
               exit 2 ;;
        esac
    done
done

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && { install_npm_packages; exit 0; }

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
install_npm_packages
