#!/usr/bin/env bash
# Runs each fuzz target for a given time with its seed corpus, then prints
# one line per target: executions, executions per second, coverage (edges,
# features), corpus size and whether anything was found.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]
#
# New inputs go to BUILD_DIR/fuzz-runs/<target>/corpus (kept between runs);
# the seed corpus in fuzz/corpus/ is only read. A finding is saved under
# BUILD_DIR/fuzz-runs/<target>/ and makes the script fail.
set -u

build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS] [TARGET...]}
seconds=${2:-60}
shift $(($# >= 2 ? 2 : 1))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
# Without names: every target in fuzz/, so that a new one is never left out.
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$source_dir"/fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        targets+=("$name")
    done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/tests/lsan.supp:print_suppressions=0}

summary=()
failed=0
for target in "${targets[@]}"; do
    binary=$build/fuzz/$target
    work=$build/fuzz-runs/$target
    seeds=$source_dir/fuzz/corpus/${target#fuzz_}
    mkdir -p "$work/corpus"
    rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*
    echo "== $target: ${seconds} s"
    "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$work/log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*/[0-9]*[a-zA-Z]*' "$work/log" | tail -1)
    if [ $status -eq 0 ]; then
        result=ok
    else
        failed=1
        artifact=$(ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null | head -1)
        result="FOUND (exit $status) ${artifact:-see $work/log}"
        grep -m1 -A12 -E 'property broken|ERROR: (Address|Leak)Sanitizer|runtime error|ERROR: libFuzzer' "$work/log"
    fi
    summary+=("$(printf '%-18s %10s runs %8s exec/s  %-36s %s' "$target" "${runs:-?}" "${rate:-?}" "${cov:-?}" "$result")")
done

echo
echo "Fuzzing summary (${seconds} s per target):"
printf '%s\n' "${summary[@]}"
exit $failed
