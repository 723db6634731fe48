#!/bin/sh
# Builds the Debian package for one release inside a clean system of that release (made by
# tools/release-system.sh): the whole product from this source tree, its dependencies read from the
# libraries linked there, checked with lintian there. Writes
# build-dist/RELEASE/sheenova-shader_VERSION+debN_amd64.deb; the build folder beside it is kept, so a
# second build of the same release only builds what changed.
#   tools/release-package.sh RELEASE
set -e
release=$1
[ -n "$release" ] || { echo "usage: tools/release-package.sh bookworm|trixie" >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-dist/$release"
mkdir -p "$out/build"
rm -f "$out"/*.deb
"$top/tools/release-system.sh" run "$release" build "$out/root" \
    --bind "$top:/src" --bind "$out:/out" -- /bin/sh -e -c '
    major=$(cut -d. -f1 /etc/debian_version)
    cmake -S /src -B /out/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHEENOVA_TESTS=OFF \
        -DSHEENOVA_BENCH=OFF -DSHEENOVA_GUI=ON -DSHEENOVA_PACKAGE_REVISION="+deb$major" >/dev/null
    cmake --build /out/build -j "$(nproc)" --target deb_parts
    rm -rf /out/package
    cd /out/build && cpack -G DEB -B /out/package >/dev/null
    lintian --fail-on error,warning /out/package/sheenova-shader_*_amd64.deb
    cp /out/package/sheenova-shader_*_amd64.deb /out/'
ls "$out"/sheenova-shader_*_amd64.deb
