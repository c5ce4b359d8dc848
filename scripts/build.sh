#!/usr/bin/env bash
# Configures and builds one build directory.
# Usage: scripts/build.sh BUILD_DIR [extra cmake arguments...]
# AEROLYRE_WERROR=ON in the environment makes warnings errors (our CI); it is off for users.
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
shift
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DAEROLYRE_WERROR="${AEROLYRE_WERROR:-OFF}" "$@" >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, as cmake itself reads it, limits the jobs; else one per core.
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
