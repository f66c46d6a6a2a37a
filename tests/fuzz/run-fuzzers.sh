#!/bin/sh
# Runs each fuzz target for a fixed time on a copy of its seed corpus and
# fails when any of them reports a finding. The seeds in the source tree are
# never written; inputs found and crash artifacts stay in
# <build-dir>/fuzz-run/<target>.
# Usage: run-fuzzers.sh <build-dir> <seconds> <target>...
set -eu
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

# The targets write tables and documents on every input; in memory that
# costs no disk flushes.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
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
    if "$build/bin/$target" $dict -max_total_time="$seconds" -max_len="$max_len" -timeout=30 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$run/artifacts/" \
        "$run/corpus" >"$run/log" 2>&1; then
        grep -E "^stat::number_of_executed_units|^Done" "$run/log" || true
    else
        echo "!! $target found a problem; input and log in $run" >&2
        tail -n 40 "$run/log" >&2
        failed="$failed $target"
    fi
done
[ -z "$failed" ] || { echo "Findings in:$failed" >&2; exit 1; }
