#!/bin/sh
# Installs the Debian packages a make goal needs, only those that are missing:
#   tools/install-deps.sh demo    compiler, CMake, Ninja and the image libraries (shaderhost and the demo)
#   tools/install-deps.sh test    the same with GoogleTest, Qt, the setup programs' fonts (IPA, DejaVu), GIMP
#                                 with libgimp's development files (the GIMP filter and its test), GEGL's
#                                 development files and the gegl command (the GEGL operation and its test) and
#                                 dpkg-shlibdeps and file (CPack reads the package's libraries with both)
#   tools/install-deps.sh deb     the same as demo with Qt, libgimp's development files, dpkg-shlibdeps,
#                                 file and lintian (make deb)
#   tools/install-deps.sh bench   the same as demo with Google Benchmark, numpy, Pillow and a DejaVu font to
#                                 make the inputs of bench/host_bench.sh and bench/batch_bench.sh, and the
#                                 peers they run beside shaderhost
#   tools/install-deps.sh fuzz    the same as demo with clang and its libFuzzer and sanitizer runtimes
#   tools/install-deps.sh release mmdebstrap, which makes the clean Debian systems the packages of each
#                                 release are built and tried in (make deb DIST=..., make test-packages),
#                                 and uidmap, with which a user without root runs them
#   tools/install-deps.sh [all]   everything but the fuzzing tools
# With --list first, the packages are printed and nothing is installed.
set -e
list=0
if [ "$1" = "--list" ]; then list=1; shift; fi
BUILD_PKGS="cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libtiff-dev"
TEST_PKGS="libgtest-dev libgmock-dev qt6-base-dev fonts-ipafont-gothic fonts-dejavu-core libgimp2.0-dev gimp libgegl-dev gegl dpkg-dev file"
DEB_PKGS="qt6-base-dev libgimp2.0-dev libgegl-dev dpkg-dev file lintian"
BENCH_PKGS="libbenchmark-dev python3-numpy python3-pil fonts-dejavu-core"
# The programs bench/host_bench.sh and bench/batch_bench.sh compare against: only the bench goal
# installs them.
PEER_PKGS="gmic gegl imagemagick parallel"
FUZZ_PKGS="clang libclang-rt-14-dev"
RELEASE_PKGS="mmdebstrap python3 uidmap"
case "${1:-all}" in
    demo) PKGS="$BUILD_PKGS" ;;
    test) PKGS="$BUILD_PKGS $TEST_PKGS" ;;
    bench) PKGS="$BUILD_PKGS $BENCH_PKGS $PEER_PKGS" ;;
    fuzz) PKGS="$BUILD_PKGS $FUZZ_PKGS" ;;
    release) PKGS="$RELEASE_PKGS" ;;
    deb) PKGS="$BUILD_PKGS $DEB_PKGS" ;;
    all) PKGS="$BUILD_PKGS $TEST_PKGS $BENCH_PKGS lintian" ;;
    *) echo "install-deps.sh: unknown goal '$1' (demo, test, bench, fuzz, deb, release or all)" >&2; exit 2 ;;
esac
if [ "$list" = 1 ]; then echo $PKGS; exit 0; fi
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
