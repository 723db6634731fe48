#!/bin/sh
# Times a batch of COUNT pictures of about one megapixel (stars, lines of text and photo-like cut-outs,
# made by bench/batch_inputs.py) with the like-for-like style, four ways: one `shaderhost apply -o`
# batch; a shell loop of single `shaderhost apply` runs; GNU parallel running the single runs on all
# cores; and G'MIC doing the like-for-like job (the peers' command) on the same files, one after the
# other (G'MIC uses the cores itself). Checks the targets: the batch's throughput at least 2 x the shell
# loop's and 1.3 x GNU parallel's, and its peak memory per job (the largest of its processes) at most
# 2 x the peak of a single run of one picture; and that the batch wrote the same files as the loop.
# Each way shows wall time, pictures a second, CPU time (user + system) and peak memory; on a busy
# machine the CPU times are the steadier figures.
#
# usage: bench/batch_bench.sh [BUILD] [WORK]     (defaults: build, out/batch-bench)
# environment: PEERS_DIR   folder of make_inputs.py and peers.sh (default ../shared/bench beside the repo)
#              COUNT       pictures in the batch (default 200)
#              GMIC_COUNT  of those, the first that G'MIC is given (default all; its rate is per picture)
#              REPEAT      rounds of the shaderhost ways, taking turns; the fastest of each counts
#                          (default 1)
# Needs python3-numpy, python3-pil and fonts-dejavu-core (to make the inputs), GNU parallel and gmic
# (tools/install-deps.sh bench installs them). Run it on an idle machine.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
WORK=${2:-out/batch-bench}
PEERS_DIR=${PEERS_DIR:-$ROOT/../shared/bench}
COUNT=${COUNT:-200}
GMIC_COUNT=${GMIC_COUNT:-$COUNT}
REPEAT=${REPEAT:-1}
HOST="$BUILD/bin/shaderhost"
PY=/usr/bin/python3; [ -x "$PY" ] || PY=python3
CORES=$(nproc)

[ -x "$HOST" ] || { echo "batch_bench: $HOST is missing: build first" >&2; exit 1; }
for tool in parallel gmic; do
    command -v $tool >/dev/null || { echo "batch_bench: $tool is missing (tools/install-deps.sh bench)" >&2; exit 1; }
done
mkdir -p "$WORK"
IN="$WORK/in$COUNT"
[ -d "$IN" ] || "$PY" "$ROOT/bench/batch_inputs.py" "$PEERS_DIR" "$COUNT" "$IN"

# The like-for-like style of bench/host_bench.sh for a 1000-pixel star: one light and its shadow, the
# picture's own colours, a rounded bevel of about 40 pixels.
length=$(( (40 * 100 * 2000 / 172 + 500) / 1000 ))
printf '%s\r\n' "[MODEL]" "Length=$length" "Height=60" "Base=0" "BevelPos=0" "BevelPow=100" "BevelRvs=0" \
    "Smooth=1" "[MATERIAL]" "Through=1" "ColorW=0" "Specular=30" "Reflect=0" "Solarization=0" \
    "[TEXTURE]" 'Filename=""' "[FOREGROUND]" 'Filename=""' "[LIGHT]" "Ambient=30" "Light1=0" "Light2=100" \
    "AngleH2=135" "AngleV2=45" "ShadowEnableMain=1" "ShadowEnableSub=0" "ShadowDist=5" "ShadowWight=60" \
    "ShadowDif=3" > "$WORK/like.as"
STYLE="$WORK/like.as"

# Runs the command with /usr/bin/time; prints "seconds peak-kilobytes cpu-seconds". The peak is that of
# the largest process the command ran.
measure() {
    /usr/bin/time -f "%e %M %U %S" -o "$WORK/time.txt" "$@" > /dev/null 2> "$WORK/stderr.txt" || {
        echo "batch_bench: failed: $*" >&2; tail -n 5 "$WORK/stderr.txt" >&2; exit 1; }
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$WORK/time.txt"
}

# One run of a way into a fresh folder, appended to WAY.txt as "seconds kilobytes cpu".
run() {  # WAY FOLDER COMMAND...
    way=$1 folder=$2; shift 2
    rm -rf "$folder"; mkdir -p "$folder"
    measure "$@" >> "$WORK/$way.txt"
}

# The fastest run of a way.
best() {  # WAY
    sort -n -k1,1 "$WORK/$1.txt" | head -n 1
}

# One picture's run: the largest peak of a single run over one picture of each kind.
single_peak=0
for kind in star text photo; do
    first=$(ls "$IN" | grep "^$kind" | head -n 1)
    set -- $(measure "$HOST" apply --style "$STYLE" "$IN/$first" "$WORK/single.png")
    [ "$2" -gt "$single_peak" ] && single_peak=$2
done

# The ways take turns, REPEAT rounds, so that a change in the machine's load falls on all of them.
: > "$WORK/batch.txt"; : > "$WORK/loop.txt"; : > "$WORK/parallel.txt"
round=0
while [ "$round" -lt "$REPEAT" ]; do
    run batch "$WORK/out-batch" "$HOST" apply --style "$STYLE" -o "$WORK/out-batch" "$IN"/*.png
    run loop "$WORK/out-loop" sh -c 'for f in "$1"/*.png; do "$2" apply --style "$3" "$f" "$4/${f##*/}" || exit 1; done' \
        sh "$IN" "$HOST" "$STYLE" "$WORK/out-loop"
    run parallel "$WORK/out-parallel" parallel --will-cite -j "$CORES" "$HOST" apply --style "$STYLE" {} \
        "$WORK/out-parallel/{/}" ::: "$IN"/*.png
    round=$((round + 1))
done
batch=$(best batch) loop=$(best loop) par=$(best parallel)
rm -rf "$WORK/out-gmic"; mkdir -p "$WORK/out-gmic"
gmic=$(measure sh -c 'n=0; for f in "$1"/*.png; do [ "$n" -lt "$2" ] || break; n=$((n + 1));
        bash "$3/peers.sh" "$f" "$4/${f##*/}" gmic || exit 1; done' sh "$IN" "$GMIC_COUNT" "$PEERS_DIR" "$WORK/out-gmic")

same=yes
for f in "$IN"/*.png; do
    cmp -s "$WORK/out-batch/${f##*/}" "$WORK/out-loop/${f##*/}" || { same=no; break; }
done

row() {  # WAY PICTURES "seconds kilobytes cpu" VERDICT
    set -- "$1" "$2" "$4" $3
    printf '%-34s %8s %9ss %11s %8ss %8s  %s\n' "$1" "$2" "$4" \
        "$(awk -v n="$2" -v s="$4" 'BEGIN { printf "%.2f", n / s }')" "$6" "$(( $5 / 1024 )) MB" "$3"
}

status=0
set -- $(echo "$batch $loop $par $single_peak" | awk -v n="$COUNT" '{
    rate = n / $1; loop = rate / (n / $4); par = rate / (n / $7);
    printf "%.2f %.2f %d %d %.2f %d\n", loop, par, (loop < 2), (par < 1.3), $2 / $10, ($2 > 2 * $10) }')
verdict="$1 x the loop (>= 2), $2 x GNU parallel (>= 1.3)"
[ "$3" = 0 ] && [ "$4" = 0 ] || { verdict="$verdict FAIL"; status=1; }
memory="peak $5 x one picture's run (<= 2)"
[ "$6" = 0 ] || { memory="$memory FAIL"; status=1; }
[ "$same" = yes ] || { memory="$memory; files differ from the loop's FAIL"; status=1; }

echo "$COUNT pictures of about 1 megapixel, $CORES cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %8s %10s %11s %9s %8s  %s\n' "way" "pictures" "wall" "pictures/s" "CPU" "peak" "against the target"
row "shaderhost apply -o (batch)" "$COUNT" "$batch" "$verdict"
row "shell loop of shaderhost apply" "$COUNT" "$loop" ""
row "GNU parallel -j $CORES shaderhost apply" "$COUNT" "$par" ""
row "G'MIC (peers.sh gmic), one by one" "$GMIC_COUNT" "$gmic" ""
echo "the batch's peak per job: $memory; one picture's run: peak $(( single_peak / 1024 )) MB"
exit $status
