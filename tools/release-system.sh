#!/bin/sh
# Clean Debian systems of one release, for building the package where that release's users get it and
# for installing it where nothing else was installed. Made with Debian's mmdebstrap from the package
# source this machine uses, kept as tarballs in a cache folder outside the build (reused when present;
# `make clean` leaves it), and unpacked afresh for every use. Nothing is installed on this machine.
#
#   tools/release-system.sh make RELEASE KIND        make (or reuse) the cached system
#   tools/release-system.sh run RELEASE KIND ROOT [--bind HOST:INSIDE]... -- COMMAND...
#                                                    unpack a fresh copy into ROOT, run COMMAND in it
#                                                    (as root in a chroot), remove ROOT afterwards
# Without root, a user namespace stands in (mmdebstrap's unshare mode, then unshare with the user's
# subordinate ids from /etc/subuid mapped, as mmdebstrap maps them): the same commands, as the
# namespace's root.
# RELEASE: bookworm (Debian 12) or trixie (Debian 13).
# KIND: base (apt and certificates only: users' systems) or build (the compiler and every -dev
# package the product builds with, lintian besides).
# The cache: $SHEENOVA_RELEASE_CACHE, else /var/cache/sheenova-release for root and
# ~/.cache/sheenova-release for others.
set -e

die() { echo "release-system.sh: $*" >&2; exit 2; }

command -v mmdebstrap >/dev/null || die "mmdebstrap is missing (tools/install-deps.sh release installs it)"

if [ "$(id -u)" = 0 ]; then
    as_owner() { "$@"; }
    namespace="unshare --mount --fork"
    cache=${SHEENOVA_RELEASE_CACHE:-/var/cache/sheenova-release}
else
    # An unpacked system's files belong to the user's subordinate ids; commands on them run in a user
    # namespace that maps those ids, with the user as its root.
    command -v newuidmap >/dev/null ||
        die "without root, uidmap is needed (tools/install-deps.sh release installs it), or run it with sudo"
    grep -q "^$(id -un):" /etc/subuid ||
        die "without root, $(id -un) needs subordinate ids in /etc/subuid (usermod --add-subuids), or run it with sudo"
    as_owner() { unshare --map-auto --map-root-user "$@"; }
    namespace="unshare --map-auto --map-root-user --mount --pid --fork"
    cache=${SHEENOVA_RELEASE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sheenova-release}
fi
mkdir -p "$cache"

# The first Debian source this machine's apt names, so that the systems come from where this one does.
mirror() {
    uri=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
    echo "${uri:-http://deb.debian.org/debian}"
}

# What a build system holds beyond the base: the same list tools/install-deps.sh gives a `make deb`,
# with each release's libgimp.
build_packages() {
    common="ca-certificates cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libdeflate-dev \
libjpeg62-turbo-dev libtiff-dev qt6-base-dev libgegl-dev dpkg-dev file lintian"
    case "$1" in
        bookworm) echo "$common libgimp2.0-dev" ;;
        trixie) echo "$common libgimp-3.0-dev" ;;
    esac
}

tarball() { echo "$cache/$1-$2.tar"; }

# Deletes an unpacked system. The mounts of a run go with its namespace; a folder that something is
# still mounted in is never deleted (rm would reach into the machine's own /dev).
remove_system() {
    if grep -q " $1/" /proc/self/mountinfo; then die "$1 still has mounts; it is left in place"; fi
    if [ -e "$1" ]; then as_owner rm -rf "$1"; fi
}

make_system() {
    release=$1 kind=$2
    case "$release" in bookworm | trixie) ;; *) die "unknown release '$release' (bookworm or trixie)" ;; esac
    case "$kind" in
        base) include="ca-certificates" ;;
        build) include=$(build_packages "$release") ;;
        *) die "unknown kind '$kind' (base or build)" ;;
    esac
    target=$(tarball "$release" "$kind")
    [ -s "$target" ] && return 0
    echo "Making a clean $release system ($kind) in $target"
    # mmdebstrap tells the output's form by its extension: the half-made file ends in .tar too.
    part="${target%.tar}.part$$.tar"
    mmdebstrap --variant=apt --quiet --include="$(echo $include | tr ' ' ',')" \
        "$release" "$part" "$(mirror)"
    mv "$part" "$target"
}

run_in_system() {
    release=$1 kind=$2 root=$3
    shift 3
    binds=""
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        [ "$1" = "--bind" ] || die "expected --bind HOST:INSIDE or -- before the command"
        binds="$binds $2"
        shift 2
    done
    [ "$1" = "--" ] || die "no command"
    shift
    make_system "$release" "$kind"
    remove_system "$root"
    mkdir -p "$root"
    # Device files are not unpacked (a user without root cannot make them): /dev is the machine's.
    as_owner tar -C "$root" --exclude='./dev/*' -xf "$(tarball "$release" "$kind")"
    as_owner cp /etc/resolv.conf "$root/etc/resolv.conf"
    # A mount namespace of its own (and without root, a user and a process namespace too): the binds
    # and the kernel file systems go with it.
    status=0
    $namespace /bin/sh -e -c '
        root=$1 binds=$2
        shift 2
        mount --make-rprivate /
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        for b in $binds; do
            mkdir -p "$root/${b#*:}"
            mount --bind "${b%%:*}" "$root/${b#*:}"
        done
        exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
            DEBIAN_FRONTEND=noninteractive "$@"
    ' sh "$root" "$binds" "$@" || status=$?
    remove_system "$root"
    return $status
}

case "$1" in
    make) [ $# = 3 ] || die "usage: make RELEASE KIND"; make_system "$2" "$3" ;;
    run) [ $# -ge 5 ] || die "usage: run RELEASE KIND ROOT [--bind HOST:INSIDE]... -- COMMAND..."; shift; run_in_system "$@" ;;
    *) die "usage: make RELEASE KIND | run RELEASE KIND ROOT [--bind HOST:INSIDE]... -- COMMAND..." ;;
esac
