#!/usr/bin/env bash
# Builds every artifact into dist/ and checks each as a user would get it: the .deb
# (lintian, an install into a scratch root, the validators, the installed carpet-render),
# the Windows installer (installed, run and uninstalled under Wine) and the ZIP, the web
# page as a site in a ZIP and as one HTML file, then writes SHA256SUMS.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native win32 web package

# The .deb as Debian's tools build it, from debian/ (its source package checked too).
changes=$(packaging/linux/build-deb.sh | tail -n 1)

cmake --preset win32-release >/dev/null
cmake --build --preset win32-release
rm -rf build/win32-release/packages
cpack --preset win32-release
# The installer check starts the installed program with the program tests.
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target carpet_program_tests

# The web page: the site (with its manifest and service worker) and the single file.
cmake --preset web >/dev/null
cmake --build --preset web

version=$(sed -n 's/^project(carpet VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(ls "$(dirname "$changes")"/carpet_"$version"_*.deb)
installer=build/win32-release/packages/carpet-$version-win32.exe
zip=build/win32-release/packages/carpet-$version-win32.zip

web_zip=build/web/carpet-web-$version.zip
rm -f "$web_zip"
(cd build/web/site && cmake -E tar cf "../carpet-web-$version.zip" --format=zip --mtime=2000-01-01 -- *)
unzip -Z1 "$web_zip" | LC_ALL=C sort | tr '\n' ' ' | grep -qx 'carpet.js icon-192.png icon-32.png icon-512.png icon-maskable-512.png icon.svg index.html manifest.webmanifest page.js sw.js ' ||
    { echo "package: the web ZIP holds $(unzip -Z1 "$web_zip" | tr '\n' ' ')" >&2; exit 1; }

packaging/linux/check-deb.sh "$deb"
packaging/windows/check-installer.sh "$installer" build/win32/tests/carpet_program_tests.exe
unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ' | grep -qx 'LICENSE.txt README.txt carpet.exe ' ||
    { echo "package: the ZIP holds $(unzip -Z1 "$zip" | tr '\n' ' ')" >&2; exit 1; }
for text in README.txt LICENSE.txt; do
    [ "$(unzip -p "$zip" "$text" | grep -vc $'\r$')" = 0 ] ||
        { echo "package: the ZIP's $text has lines without CRLF" >&2; exit 1; }
done

rm -rf dist
mkdir dist
cp "$deb" "$installer" "$zip" "$web_zip" build/web/dist/carpet.html dist/
(cd dist && sha256sum -- * >SHA256SUMS)
# The README tells where each file is.
for file in dist/*; do
    grep -qF "\`$file\`" README.md || { echo "package: README.md does not name \`$file\`" >&2; exit 1; }
done
echo "package: dist/"
cat dist/SHA256SUMS
