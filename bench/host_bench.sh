#!/bin/sh
# Times `shaderhost apply` on the 4 and 16 megapixel star pictures, side by side with the peers doing
# the same job in the same run, and checks the targets: at most half of G'MIC's time and a peak memory
# below 60 bytes per pixel.
#
# usage: bench/host_bench.sh [BUILD] [WORK]     (defaults: build, out/bench)
# environment: PEERS_DIR  folder of make_inputs.py and peers.sh (default ../shared/bench beside the repo)
#              REPEAT     runs of each program per size; the fastest counts (default 3)
#              PEERS      peers to run beside G'MIC for comparison (default "gegl im")
# Needs python3-numpy and python3-pil (to make the inputs) and the peers' Debian packages gmic, gegl and
# imagemagick. Run it on an idle machine.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
WORK=${2:-out/bench}
PEERS_DIR=${PEERS_DIR:-$ROOT/../shared/bench}
REPEAT=${REPEAT:-3}
PEERS=${PEERS:-"gegl im"}
HOST="$BUILD/bin/shaderhost"
PY=/usr/bin/python3; [ -x "$PY" ] || PY=python3
mkdir -p "$WORK"

[ -x "$HOST" ] || { echo "host_bench: $HOST is missing: build first" >&2; exit 1; }
command -v gmic >/dev/null || { echo "host_bench: gmic is missing (apt-get install gmic)" >&2; exit 1; }

# One light and its shadow, the picture's own colours, no texture, environment or refraction, a rounded
# bevel of about 40 pixels: the star's largest distance from its edge is 172 pixels per 2000, and the
# bevel is a percentage of it.
write_style() {  # SIZE FILE
    length=$(( (40 * 100 * 2000 / 172 + $1 / 2) / $1 ))
    printf '%s\r\n' "[MODEL]" "Length=$length" "Height=60" "Base=0" "BevelPos=0" "BevelPow=100" "BevelRvs=0" \
        "Smooth=1" "[MATERIAL]" "Through=1" "ColorW=0" "Specular=30" "Reflect=0" "Solarization=0" \
        "[TEXTURE]" 'Filename=""' "[FOREGROUND]" 'Filename=""' "[LIGHT]" "Ambient=30" "Light1=0" "Light2=100" \
        "AngleH2=135" "AngleV2=45" "ShadowEnableMain=1" "ShadowEnableSub=0" "ShadowDist=5" "ShadowWight=60" \
        "ShadowDif=3" > "$2"
}

# Runs the command after `--` with /usr/bin/time; prints "seconds peak-kilobytes".
measure() {
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" > /dev/null 2> "$WORK/stderr.txt" || {
        echo "host_bench: failed: $*" >&2; cat "$WORK/stderr.txt" >&2; exit 1; }
    cat "$WORK/time.txt"
}

best() {  # keeps the fastest "seconds kilobytes [rest]" line of stdin
    sort -n -k1,1 | head -n 1
}

status=0
printf '%-4s %-10s %-30s %-12s %-26s %s\n' "MP" "program" "time (decode/render/encode)" "peak memory" "against G'MIC" "other peers"
for size in 2000 4000; do
    mp=$(( size * size / 1000000 ))
    input="$WORK/star$size.png"
    [ -f "$input" ] || "$PY" "$PEERS_DIR/make_inputs.py" "$size" "$input"
    write_style "$size" "$WORK/like$size.as"

    : > "$WORK/host.txt"; : > "$WORK/gmic.txt"
    i=0
    while [ "$i" -lt "$REPEAT" ]; do
        line=$(measure "$HOST" apply --timings --style "$WORK/like$size.as" "$input" "$WORK/shaderhost$size.png")
        split=$(sed -n 's/^timings: decode \([0-9.]*\) s, render \([0-9.]*\) s, encode \([0-9.]*\) s.*/\1\/\2\/\3/p' \
            "$WORK/stderr.txt")
        echo "$line $split" >> "$WORK/host.txt"
        measure bash "$PEERS_DIR/peers.sh" "$input" "$WORK/peers$size" gmic >> "$WORK/gmic.txt"
        i=$((i + 1))
    done
    set -- $(best < "$WORK/host.txt"); hs=$1; hk=$2; hsplit=$3
    set -- $(best < "$WORK/gmic.txt"); gs=$1; gk=$2
    others=""
    for peer in $PEERS; do
        set -- $(measure bash "$PEERS_DIR/peers.sh" "$input" "$WORK/peers$size" "$peer")
        others="$others $peer ${1}s/$(( $2 / 1024 ))MB"
    done

    set -- $(awk -v hs="$hs" -v gs="$gs" -v hk="$hk" -v px="$((size * size))" \
        'BEGIN { r = hs / gs; b = hk * 1024 / px; printf "%.2f %.1f %d\n", r, b, (r > 0.5 || b >= 60) }')
    verdict="$1 x G'MIC, $2 B/px"
    [ "$3" = 0 ] || { verdict="$verdict FAIL"; status=1; }
    printf '%-4s %-10s %-30s %-12s %-26s\n' "$mp" "shaderhost" "${hs}s ($hsplit s)" "$(( hk / 1024 )) MB" "$verdict"
    printf '%-4s %-10s %-30s %-12s %-26s %s\n' "$mp" "gmic" "${gs}s" "$(( gk / 1024 )) MB" "" "${others# }"
done
exit $status
