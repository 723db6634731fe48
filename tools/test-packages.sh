#!/bin/sh
# What the packages promise, tried where users install them: for each Debian release, the package is
# built in a clean system of that release (tools/release-package.sh), then installed with apt-get into
# a fresh base system of the release (its dependencies come from the package source, nothing else is
# there), and there:
#   - shaderhost, from the PATH, gives the pixels this machine's build gives;
#   - Debian's gegl finds sheenova:shader and gives the same pixels;
#   - running the filter as root leaves the package's own folder as the package made it;
#   - apt-get remove --purge leaves no file of the package behind.
#   tools/test-packages.sh BUILD [RELEASE...]      (BUILD: this machine's build folder; default both releases)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: tools/test-packages.sh BUILD [RELEASE...]}" && pwd)
shift
[ $# -gt 0 ] || set -- bookworm trixie
failed=0

for release in "$@"; do
    echo "== $release"
    start=$(date +%s)
    deb=$("$top/tools/release-package.sh" "$release" | tail -n 1)
    built=$(date +%s)
    work="$top/build-dist/$release/test"
    rm -rf "$work"
    mkdir -p "$work"
    cp "$deb" "$work/"
    cp "$build/demo/Object.png" "$work/Object.png"
    "$build/bin/shaderhost" apply --style Gold "$work/Object.png" "$work/expected.png"
    "$top/tools/release-system.sh" run "$release" base "$top/build-dist/$release/root" \
        --bind "$work:/trial" -- /bin/sh -e -c '
        apt-get update -q >/dev/null
        apt-get install -y -q --no-install-recommends /trial/sheenova-shader_*.deb gegl >/trial/install.log
        dpkg -L sheenova-shader | sort >/trial/files
        find /usr/lib/sheenova-shader | sort >/trial/folder-before
        cd /tmp
        shaderhost apply --style Gold /trial/Object.png /trial/shaderhost.png
        gegl /trial/Object.png -o /trial/gegl.png -- sheenova:shader style=Gold 2>/trial/gegl.log
        find /usr/lib/sheenova-shader | sort >/trial/folder-after
        apt-get remove --purge -y -q sheenova-shader >/trial/remove.log
        while read -r f; do
            if [ -e "$f" ] && [ ! -d "$f" ]; then echo "$f"; fi
        done </trial/files >/trial/left
        if [ -e /usr/lib/sheenova-shader ]; then echo /usr/lib/sheenova-shader >>/trial/left; fi'
    ok=1
    check() {
        if "$@"; then :; else ok=0; fi
    }
    check python3 "$top/tools/same_pixels.py" "$work/expected.png" "$work/shaderhost.png"
    check python3 "$top/tools/same_pixels.py" "$work/expected.png" "$work/gegl.png"
    if ! cmp -s "$work/folder-before" "$work/folder-after"; then
        echo "running the filter as root changed the package's folder:"
        diff "$work/folder-before" "$work/folder-after" || true
        ok=0
    fi
    if [ -s "$work/left" ]; then
        echo "left behind after apt-get remove --purge:"
        cat "$work/left"
        ok=0
    fi
    echo "$release: package $(basename "$deb") built in $((built - start)) s, tried in $(($(date +%s) - built)) s:" \
        "$([ $ok = 1 ] && echo passed || echo FAILED)"
    [ $ok = 1 ] || failed=1
done
exit $failed
