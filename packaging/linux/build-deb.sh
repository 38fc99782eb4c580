#!/usr/bin/env bash
# Builds the Debian source package and the .deb from the committed tree, as Debian's own
# tools build them (dpkg-buildpackage, unsigned), in build/debian/, and checks the source
# package with lintian. Uncommitted changes are not in it: commit them first.
# Usage: packaging/linux/build-deb.sh; prints the .changes file's path last.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(dpkg-parsechangelog -S Version)
project_version=$(sed -n 's/^project(carpet VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$version" = "$project_version" ] ||
    { echo "build-deb: debian/changelog is at $version, the project at $project_version" >&2; exit 1; }
work=build/debian
rm -rf "$work"
mkdir -p "$work"
git archive --format=tar --prefix="carpet-$version/" HEAD | tar -x -C "$work"
(cd "$work/carpet-$version" && dpkg-buildpackage -us -uc -j"$(nproc)") >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; echo "build-deb: dpkg-buildpackage failed; see $work/build.log" >&2; exit 1; }

# The source and the binaries alike: errors, warnings and information tags.
changes=$(ls "$work"/carpet_"$version"_*.changes)
report=$(lintian --display-info --fail-on error,warning,info "$changes" 2>&1 |
    grep -v '^running with root privileges' || true)
if [ -n "$report" ]; then
    echo "build-deb: lintian: $report" >&2
    exit 1
fi
echo "$changes"
