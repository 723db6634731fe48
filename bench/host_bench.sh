#!/bin/sh
# Times `shaderhost apply` on the 4 and 16 megapixel star pictures with the like-for-like style and with
# the shipped style Stone, on one thread and on all cores, side by side with the peers doing the
# like-for-like job in the same run, and a 64 megapixel star with the like-for-like style alone. The
# like-for-like run and G'MIC take turns, REPEAT pairs, and the median of the pairs' ratios counts; the
# other rows show the fastest of REPEAT runs. Checks the targets at 16 megapixels: like-for-like on all
# cores at most 0.08 x G'MIC's time, Stone on all cores at most 0.6 x its one-thread time; at 16 and 64
# megapixels a peak of at most 12 bytes a pixel for the like-for-like run; and at every size no more
# peak memory on all cores than on one thread. At 4 megapixels the ratios are shown for comparison:
# there the fixed costs of a run (starting it, the first touch of its memory) weigh more. Each run shows
# wall time, CPU time (user + system) and the host's split into decode, render and encode; on a busy
# machine the CPU times are the steadier figures.
#
# usage: bench/host_bench.sh [BUILD] [WORK]     (defaults: build, out/bench)
# environment: PEERS_DIR  folder of make_inputs.py and peers.sh (default ../shared/bench beside the repo)
#              REPEAT     pairs of like-for-like and G'MIC, and runs of each other row (default 5)
#              PEERS      peers to run beside G'MIC for comparison (default "gegl im")
#              BIG        0 leaves the 64 megapixel row out (default 1)
# Needs python3-numpy and python3-pil (to make the inputs) and the peers' Debian packages gmic, gegl and
# imagemagick (tools/install-deps.sh bench installs them). Run it on an idle machine.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
WORK=${2:-out/bench}
PEERS_DIR=${PEERS_DIR:-$ROOT/../shared/bench}
REPEAT=${REPEAT:-5}
BIG=${BIG:-1}
PEERS=${PEERS:-"gegl im"}
HOST="$BUILD/bin/shaderhost"
PY=/usr/bin/python3; [ -x "$PY" ] || PY=python3
mkdir -p "$WORK"

[ -x "$HOST" ] || { echo "host_bench: $HOST is missing: build first" >&2; exit 1; }
command -v gmic >/dev/null || { echo "host_bench: gmic is missing (tools/install-deps.sh bench)" >&2; exit 1; }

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

# Runs the command with /usr/bin/time; prints "seconds peak-kilobytes cpu-seconds".
measure() {
    /usr/bin/time -f "%e %M %U %S" -o "$WORK/time.txt" "$@" > /dev/null 2> "$WORK/stderr.txt" || {
        echo "host_bench: failed: $*" >&2; cat "$WORK/stderr.txt" >&2; exit 1; }
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$WORK/time.txt"
}

best() {  # keeps the fastest "seconds kilobytes [rest]" line of stdin
    sort -n -k1,1 | head -n 1
}

# REPEAT runs of shaderhost; the fastest as "seconds kilobytes cpu decode/render/encode".
host_runs() {  # NAME OPTIONS... (input and output added)
    name=$1; shift
    : > "$WORK/host.txt"
    i=0
    while [ "$i" -lt "$REPEAT" ]; do
        line=$(measure "$HOST" apply --timings "$@" "$input" "$WORK/$name$size.png")
        split=$(sed -n 's/^timings: decode \([0-9.]*\) s, render \([0-9.]*\) s, encode \([0-9.]*\) s.*/\1\/\2\/\3/p' \
            "$WORK/stderr.txt")
        echo "$line $split" >> "$WORK/host.txt"
        i=$((i + 1))
    done
    best < "$WORK/host.txt"
}

row() {  # MP PROGRAM "seconds kilobytes cpu [split]" VERDICT [OTHERS]
    set -- "$1" "$2" "${4:-}" "${5:-}" $3
    printf '%-4s %-22s %-30s %-8s %-9s %-34s %s\n' "$1" "$2" "${5}s${8:+ ($8 s)}" "${7}s" "$(( $6 / 1024 )) MB" \
        "$3" "$4"
}

status=0
printf '%-4s %-22s %-30s %-8s %-9s %-34s %s\n' "MP" "program" "wall (decode/render/encode)" "CPU" "peak" \
    "against the target" "other peers"
# The median of the numbers on stdin, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# At most 12 bytes a pixel: "ok" or the figure.
bytes_per_pixel() {  # KILOBYTES SIZE
    echo "$1 $2" | awk '{ b = $1 * 1024 / ($2 * $2); printf "%.1f %d\n", b, (b > 12) }'
}

sizes="2000 4000"
[ "$BIG" = 0 ] || sizes="$sizes 8000"
for size in $sizes; do
    mp=$(( size * size / 1000000 ))
    input="$WORK/star$size.png"
    [ -f "$input" ] || "$PY" "$PEERS_DIR/make_inputs.py" "$size" "$input"
    write_style "$size" "$WORK/like$size.as"

    if [ "$size" = 8000 ]; then
        # The largest picture: the like-for-like run's time and peak alone.
        like=$(REPEAT=1 host_runs like --style "$WORK/like$size.as")
        like1=$(REPEAT=1 host_runs like1 --threads 1 --style "$WORK/like$size.as")
        set -- $like
        set -- $(bytes_per_pixel "$2" "$size")
        memory="$1 bytes a pixel (<= 12)"
        [ "$2" = 0 ] || { memory="$memory FAIL"; status=1; }
        row "$mp" "shaderhost like" "$like" "$memory"
        row "$mp" "shaderhost like -t 1" "$like1" ""
        continue
    fi

    # The like-for-like run and G'MIC in turns; the fastest of each is shown, the median ratio counts.
    : > "$WORK/pairs.txt"; : > "$WORK/likes.txt"; : > "$WORK/gmic.txt"
    i=0
    while [ "$i" -lt "$REPEAT" ]; do
        one=$(REPEAT=1 host_runs like --style "$WORK/like$size.as")
        other=$(measure bash "$PEERS_DIR/peers.sh" "$input" "$WORK/peers$size" gmic)
        echo "$one" >> "$WORK/likes.txt"
        echo "$other" >> "$WORK/gmic.txt"
        echo "$one $other" | awk '{ print $1 / $5 }' >> "$WORK/pairs.txt"
        i=$((i + 1))
    done
    like=$(best < "$WORK/likes.txt")
    gmic=$(best < "$WORK/gmic.txt")
    ratio=$(median < "$WORK/pairs.txt")
    like1=$(host_runs like1 --threads 1 --style "$WORK/like$size.as")
    stone=$(host_runs stone --style Stone)
    stone1=$(host_runs stone1 --threads 1 --style Stone)
    others=""
    for peer in $PEERS; do
        set -- $(measure bash "$PEERS_DIR/peers.sh" "$input" "$WORK/peers$size" "$peer")
        others="$others $peer ${1}s/$(( $2 / 1024 ))MB"
    done

    # like / G'MIC, Stone / Stone on one thread, the peaks of all cores against one thread.
    set -- $(echo "$ratio $like $like1 $stone $stone1" | awk '{
        r = $1; s = $10 / $14; m = ($3 > $7 * 1.02 || $11 > $15 * 1.02);
        printf "%.3f %.2f %d %d %d\n", r, s, (r > 0.08), (s > 0.6), m }')
    likeVerdict="$1 x G'MIC (median)"; stoneVerdict="$2 x one thread"
    likeFails=$3; stoneFails=$4; peakAbove=$5
    memory=""
    if [ "$size" = 4000 ]; then
        likeVerdict="$likeVerdict (<= 0.08)"; stoneVerdict="$stoneVerdict (<= 0.6)"
        [ "$likeFails" = 0 ] || { likeVerdict="$likeVerdict FAIL"; status=1; }
        [ "$stoneFails" = 0 ] || { stoneVerdict="$stoneVerdict FAIL"; status=1; }
        set -- $like
        set -- $(bytes_per_pixel "$2" "$size")
        memory="$1 bytes a pixel (<= 12)"
        [ "$2" = 0 ] || { memory="$memory FAIL"; status=1; }
    fi
    [ "$peakAbove" = 0 ] || { memory="$memory peak above one thread's FAIL"; status=1; }
    row "$mp" "shaderhost like" "$like" "$likeVerdict" "$memory"
    row "$mp" "shaderhost like -t 1" "$like1" ""
    row "$mp" "shaderhost Stone" "$stone" "$stoneVerdict"
    row "$mp" "shaderhost Stone -t 1" "$stone1" ""
    row "$mp" "gmic" "$gmic" "" "${others# }"
done
exit $status
