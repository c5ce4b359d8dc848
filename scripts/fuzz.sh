#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs each for a fixed time, starting from its seeds in fuzz/corpus/<target>/.
# A crash, a sanitizer report or a disagreement with the reference model fails the run and
# leaves the input that caused it in build-fuzz/artifacts/<target>/.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-25}"
[[ $# -gt 0 ]] && shift
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(midiout_ops_fuzzer spinedit_fuzzer scala_files_fuzzer
                                  midi_input_parser_fuzzer)
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DAEROLYRE_FUZZ=ON -DAEROLYRE_BUILD_TESTS=OFF -DAEROLYRE_BUILD_BENCH=OFF \
    -DAEROLYRE_WERROR="${AEROLYRE_WERROR:-OFF}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen

for target in "${targets[@]}"; do
    # New inputs go to the build tree; the committed seeds stay as they are.
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target/"
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -timeout=30 -max_len=2048 -print_final_stats=1
             -artifact_prefix="$artifacts")
    # Qt keeps caches from one input to the next, which a leak check after each input would
    # take for leaks; leaks are still checked when the run ends.
    [[ $target == spinedit_fuzzer ]] && options+=(-detect_leaks=0)
    echo "fuzz: $target for ${seconds}s"
    if ! "$build/fuzz/$target" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target"; then
        echo "fuzz: $target failed; the input is in $artifacts" \
             "(replay: $build/fuzz/$target <file>)" >&2
        exit 1
    fi
done
