#!/usr/bin/env bash
# scripts/build.sh with a stand-in cmake that notes its arguments: the number of jobs follows
# CMAKE_BUILD_PARALLEL_LEVEL when it is set, and is the number of cores when it is not.
# Usage: build_script.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
start_scratch build-script
printf '#!/bin/sh\necho "$*" >>"%s/calls"\n' "$scratch" >"$scratch/cmake"
chmod +x "$scratch/cmake"

build_call() {
    : >"$scratch/calls"
    PATH="$scratch:$PATH" "$@" "$root/scripts/build.sh" "$scratch/build"
    grep -- '--build' "$scratch/calls" || fail "no build call: $(cat "$scratch/calls")"
}
[[ "$(build_call env CMAKE_BUILD_PARALLEL_LEVEL=1)" == *"--parallel 1" ]] ||
    fail "CMAKE_BUILD_PARALLEL_LEVEL=1 gave: $(cat "$scratch/calls")"
[[ "$(build_call env -u CMAKE_BUILD_PARALLEL_LEVEL)" == *"--parallel $(nproc)" ]] ||
    fail "without CMAKE_BUILD_PARALLEL_LEVEL: $(cat "$scratch/calls")"
echo "build.sh takes CMAKE_BUILD_PARALLEL_LEVEL, and one job per core without it"
