#!/usr/bin/env bash
# Configures and builds one build directory.
# Usage: scripts/build.sh BUILD_DIR [extra cmake arguments...]
# AEROLYRE_WERROR=ON in the environment makes warnings errors (our CI); it is off for users.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
shift
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DAEROLYRE_WERROR="${AEROLYRE_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
