#!/usr/bin/env bash
# Installs the Debian packages that the builds and tests need and the machine lacks.
# Usage: scripts/install-deps.sh [GROUP...], the groups window, native, win32, web,
# screenshot, peers, bench, package and fuzz (native, win32 and web when none is named)
set -euo pipefail

# Every build checks the translations (po/) and makes the core's table of them.
catalogues=(gettext python3)
# The Linux window alone (scripts/run.sh), with Qt's own translations for its dialogs.
window=(cmake ninja-build g++ qt6-base-dev libgl-dev qt6-translations-l10n "${catalogues[@]}")
# Everything the Linux build and its tests need.
native=("${window[@]}" pkg-config libpng-dev zlib1g-dev libcli11-dev libcairo2-dev libgtest-dev
        libbenchmark-dev clang-format shellcheck desktop-file-utils appstream qpdf poppler-utils)
win32=("${catalogues[@]}" cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
       googletest wine wine32:i386 fonts-wine xvfb xauth locales)
screenshot=(xdotool x11-utils imagemagick)
peers=(gcc pkg-config libcairo2-dev python3 python3-pil)
# The windows timed on a virtual display (bench/faces.sh): Xvfb and the X client's libraries.
bench=(xvfb libx11-dev libxext-dev libxtst-dev)
# The web page and its tests in headless Chromium.
web=("${catalogues[@]}" emscripten nodejs terser chromium chromium-driver python3 python3-selenium python3-pil)
# Making and checking the .deb and the Windows installer.
package=(dpkg-dev lintian file unzip desktop-file-utils appstream nsis xdotool)
# The recipe reader's fuzzer: clang with libFuzzer and the sanitizers' runtimes.
fuzz=("${catalogues[@]}" cmake ninja-build clang-14 libclang-rt-14-dev libpng-dev zlib1g-dev)

# The page's tests check it with axe-core, from npm at package-lock.json's version, into
# node_modules/ beside package.json.
npm_checks=0
install_npm_packages() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    if [[ $npm_checks -eq 1 && ! -f "$root/node_modules/axe-core/axe.min.js" ]]; then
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
            *) echo "install-deps: unknown group '$name' (window, native, win32, web, screenshot, peers, bench, package or fuzz)" >&2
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
