#!/usr/bin/env bash
# Sets up, builds and starts Aerolyre.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DAEROLYRE_BUILD_TESTS=OFF -DAEROLYRE_BUILD_BENCH=OFF
exec "$root/build/src/aerolyre" "$@"
