#!/bin/sh
# Runs each fuzz target for a fixed time on a copy of its seed corpus, says
# how many inputs it ran and how many per second, and fails when any of them
# reports a finding. The seeds in the source tree are never written; inputs
# found and crash artifacts stay in <build-dir>/fuzz-run/<target>.
# Usage: run-fuzzers.sh <build-dir> <seconds> <target>...
set -eu
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=""
for target in "$@"; do
    case $target in
        fuzz_handle_argument) max_len=64 ;;
        fuzz_status_file) max_len=2048 ;;
        *) max_len=8192 ;;
    esac
    run="$build/fuzz-run/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/artifacts"
    cp "$here/corpus/$target/"* "$run/corpus/"
    dict=""
    [ -f "$here/$target.dict" ] && dict="-dict=$here/$target.dict"
    echo "== $target: $seconds s"
    started=$(date +%s.%N)
    if "$build/bin/$target" $dict -max_total_time="$seconds" -max_len="$max_len" -timeout=30 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$run/artifacts/" \
        "$run/corpus" >"$run/log" 2>&1; then
        # libFuzzer's own count of the inputs run, over the time the run took
        # (its start-up and the reading of the seeds included).
        ended=$(date +%s.%N)
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log")
        awk -v target="$target" -v runs="${runs:-0}" -v from="$started" -v to="$ended" 'BEGIN {
            printf "%s: %d runs in %.1f s, %d runs/s\n", target, runs, to - from, runs / (to - from) }'
    else
        echo "!! $target found a problem; input and log in $run" >&2
        tail -n 40 "$run/log" >&2
        failed="$failed $target"
    fi
done
[ -z "$failed" ] || { echo "Findings in:$failed" >&2; exit 1; }
