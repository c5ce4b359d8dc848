#!/usr/bin/env bash
# Instructions per board move, counted by callgrind (steady on a busy machine, unlike time).
# The board-move benchmark runs twice, with MOVES and with 2 x MOVES moves; the difference of
# the two totals over MOVES leaves out start-up, window creation and shut-down, and keeps
# each move's share of the frame repaints.
#
# Usage: bench/callgrind-move.sh [BUILD_DIR] [MOVES]     (default: build-bench, 4000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
fail() {
    echo "callgrind-move: $*" >&2
    exit 1
}
build="$(cd "${1:-$root/build-bench}" && pwd)"
moves="${2:-4000}"
bench="$build/bench/aerolyre_bench"
[[ -x "$bench" ]] || fail "$bench is missing; build $build first"
need_tools valgrind:valgrind
[[ "$moves" =~ ^[1-9][0-9]*$ ]] || fail "MOVES must be a positive number"

start_scratch callgrind

# Total instructions of one run of the benchmark with draw (1 or 0) and a number of moves.
total() {
    local out="$scratch/callgrind.$1.$2"
    if ! AEROLYRE_BENCH_ITERATIONS="$2" valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$bench" --benchmark_filter="^BM_BoardMove/draw:$1/" >"$scratch/bench.log" \
        2>"$scratch/valgrind.log"; then
        echo "callgrind-move: the run with $2 moves failed:" >&2
        cat "$scratch/bench.log" "$scratch/valgrind.log" >&2
        exit 1
    fi
    if grep -q "ERROR OCCURRED" "$scratch/bench.log"; then
        cat "$scratch/bench.log" >&2
        exit 1
    fi
    sed -n 's/^totals: *//p' "$out"
}

echo "Instructions per board move (callgrind, $moves and $((2 * moves)) moves):"
for draw in 1 0; do
    one="$(total "$draw" "$moves")"
    two="$(total "$draw" "$((2 * moves))")"
    label="Draw ticked"
    [[ "$draw" == 0 ]] && label="Draw unticked"
    awk -v a="$one" -v b="$two" -v n="$moves" -v l="$label" \
        'BEGIN { printf "  %-14s %8.0f\n", l, (b - a) / n }'
done
