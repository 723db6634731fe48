#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing (the Python packages make
# the inputs of bench/host_bench.sh). With the argument "fuzz" also clang and its libFuzzer and
# sanitizer runtimes, which only the fuzz targets (make fuzz) need.
set -e
PKGS="cmake ninja-build g++ pkg-config libpng-dev libjpeg62-turbo-dev libtiff-dev libgtest-dev libgmock-dev \
libbenchmark-dev qt6-base-dev fonts-ipafont-gothic python3-numpy python3-pil"
if [ "${1:-}" = fuzz ]; then
    PKGS="$PKGS clang libclang-rt-14-dev"
fi
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q || true
$SUDO apt-get install -y -q --no-install-recommends $missing
