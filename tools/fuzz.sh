#!/bin/sh
# The fuzz targets of fuzz/, built in BUILD (default build-fuzz) by `make fuzz`.
#   tools/fuzz.sh run SECONDS   fuzzes each target for SECONDS, starting from its seeds in testdata/fuzz/
#                               (new inputs go to BUILD/corpus/TARGET, findings to BUILD/findings/)
#   tools/fuzz.sh replay        runs every seed and kept finding once (what CI does)
# A line per target tells its executions, time and findings; the exit status is 1 when any target found
# something (or failed to replay).
set -u
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
mode=${1:-}
seconds=${2:-60}
seeds=testdata/fuzz
status=0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
for target in "$BUILD"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    [ -d "$seeds/$name" ] || { echo "$name: no seeds in $seeds/$name"; status=1; continue; }
    log="$BUILD/logs/$name.log"
    mkdir -p "$BUILD/logs"
    case "$mode" in
        run)
            mkdir -p "$BUILD/corpus/$name" "$BUILD/findings"
            start=$(date +%s)
            "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
                -artifact_prefix="$BUILD/findings/$name-" "$BUILD/corpus/$name" "$seeds/$name" >"$log" 2>&1
            code=$?
            runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
            found=$(ls "$BUILD/findings" 2>/dev/null | grep -c "^$name-")
            echo "$name: ${runs:-?} executions in $(( $(date +%s) - start )) s, findings: $found (exit $code, log $log)"
            [ "$code" = 0 ] && [ "$found" = 0 ] || status=1
            ;;
        replay)
            # Each input once: the seeds, and every finding kept beside them.
            "$target" -runs=0 "$seeds/$name" >"$log" 2>&1
            code=$?
            count=$(ls "$seeds/$name" | wc -l)
            if [ "$code" = 0 ]; then
                echo "$name: $count inputs replayed"
            else
                echo "$name: FAILED replaying $count inputs (log $log)"
                tail -n 30 "$log"
                status=1
            fi
            ;;
        *)
            echo "usage: tools/fuzz.sh run SECONDS | replay" >&2
            exit 2
            ;;
    esac
done
exit $status
