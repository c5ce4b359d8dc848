#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# Our own builds treat warnings as errors; a user's or a packager's build does not.
export AEROLYRE_WERROR=ON

"$root/scripts/build.sh" "$root/build" -DAEROLYRE_BUILD_TESTS=ON
ctest --test-dir "$root/build" --output-on-failure --timeout 600

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp"
"$root/scripts/build.sh" "$root/build-asan" -DAEROLYRE_BUILD_TESTS=ON -DAEROLYRE_BUILD_BENCH=OFF \
    -DAEROLYRE_SANITIZE=ON -DAEROLYRE_E2E_TESTS=OFF
ctest --test-dir "$root/build-asan" --output-on-failure --timeout 900

# Each fuzzer for a short fixed time; a crash fails the run. docs/development.md, "Fuzzing",
# says how to run them longer.
"$root/scripts/fuzz.sh" 25
