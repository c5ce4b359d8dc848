#!/usr/bin/env bash
# Start-up and memory measure: under a private Xvfb, the time from process start to the
# main window being mapped, and the peak resident memory once it has settled, for Aerolyre
# and for a minimal Qt 6 window, in alternating runs; prints the medians and their ratio.
#
# A private JACK server with the dummy driver runs alongside, so that the built-in synth
# opens and loads its SoundFont (the best installed one) on a machine without a sound card.
# Its shared memory segment is mapped into its clients and counted in their resident memory;
# a small port table keeps it small, and the part resident in the program is shown apart.
#
# Usage: bench/startup.sh [BUILD_DIR]      (default: build-bench)
# Environment: RUNS (runs of each, default 10), JACK=0 (no JACK server: the synth does not
# open without a sound card), SETTLE_MS (memory steady this long ends a run, default 2000).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
fail() {
    echo "startup: $*" >&2
    exit 1
}
build="$(cd "${1:-$root/build-bench}" && pwd)"
runs="${RUNS:-10}"
settle="${SETTLE_MS:-2000}"
use_jack="${JACK:-1}"

program="$build/src/aerolyre"
minimal="$build/bench/aerolyre_minimal_window"
probe="$build/bench/aerolyre_startup_probe"
for file in "$program" "$minimal" "$probe"; do
    [[ -x "$file" ]] || fail "$file is missing; build $build first"
done
need_tools Xvfb:xvfb
[[ "$use_jack" == 0 ]] || need_tools jackd:jackd2 jack_lsp:jackd2

start_scratch startup
start_xvfb "$scratch" 1920x1080x24 || exit 1
export XAUTHORITY=/dev/null
unset QT_QPA_PLATFORM

if [[ "$use_jack" != 0 ]]; then
    start_jack "$scratch" 128 --no-realtime --port-max 32 ||
        fail "the JACK server did not start: $(cat "$scratch/jackd.log")"
fi

soundfont="none"
for name in FluidR3_GM.sf2 FluidR3_GM.sf3 default-GM.sf2 default-GM.sf3 TimGM6mb.sf2 TimGM6mb.sf3; do
    for dir in /usr/share/sounds/sf2 /usr/share/soundfonts /usr/share/sounds/sf3; do
        if [[ -f "$dir/$name" && "$soundfont" == none ]]; then
            soundfont="$dir/$name"
        fi
    done
done

# One run: "map_ms peak_kb shared_kb" on stdout; the program's own messages go to its log.
measure() {
    local log="$1"
    shift
    local line
    if ! line="$("$probe" --settle-ms "$settle" -- "$@" 2>>"$log")"; then
        fail "measuring $1 failed: $(cat "$log")"
    fi
    sed -E 's/map_ms=([0-9.]+) peak_kb=([0-9]+) shared_kb=(-?[0-9]+)/\1 \2 \3/' <<<"$line"
}

# A first run of each, not counted, brings the files into the page cache.
measure "$scratch/minimal.log" "$minimal" >/dev/null
measure "$scratch/aerolyre.log" "$program" >/dev/null
: >"$scratch/aerolyre.log"
for _ in $(seq "$runs"); do
    measure "$scratch/minimal.log" "$minimal" >>"$scratch/minimal.txt"
    measure "$scratch/aerolyre.log" "$program" >>"$scratch/aerolyre.txt"
done

median() { # column file
    sort -n -k"$1","$1" "$2" | awk -v c="$1" '{ v[NR] = $c }
        END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
min_map="$(median 1 "$scratch/minimal.txt")"
app_map="$(median 1 "$scratch/aerolyre.txt")"
min_kb="$(median 2 "$scratch/minimal.txt")"
app_kb="$(median 2 "$scratch/aerolyre.txt")"
min_shared="$(median 3 "$scratch/minimal.txt")"
app_shared="$(median 3 "$scratch/aerolyre.txt")"

if [[ "$use_jack" == 0 ]]; then
    synth="not given a JACK server"
elif grep -q -e "no audio output" -e "cannot load the SoundFont" "$scratch/aerolyre.log"; then
    synth="did not open or load (see the messages below)"
else
    synth="opened on the JACK dummy server (after PulseAudio and ALSA failed)"
fi

echo "Machine:    $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
echo "SoundFont:  $soundfont"
echo "Synth:      $synth"
echo "Runs:       $runs of each, alternating; medians"
awk -v mm="$min_map" -v am="$app_map" -v mk="$min_kb" -v ak="$app_kb" -v ms="$min_shared" \
    -v as="$app_shared" 'BEGIN {
    printf "%-28s %12s %12s %12s\n", "", "minimal Qt", "aerolyre", "aerolyre vs"
    printf "%-28s %12.1f %12.1f %11.2fx\n", "start to mapped window (ms)", mm, am, am / mm
    printf "%-28s %12.1f %12.1f %+11.1f\n", "peak resident memory (MB)", mk / 1024, ak / 1024,
           (ak - mk) / 1024
    printf "%-28s %12.1f %12.1f %+11.1f\n", "  of it shared (MB)", ms / 1024, as / 1024,
           (as - ms) / 1024
    printf "%-28s %12.1f %12.1f %+11.1f\n", "  the rest (MB)", (mk - ms) / 1024,
           (ak - as) / 1024, ((ak - as) - (mk - ms)) / 1024
}'
if [[ -s "$scratch/aerolyre.log" ]]; then
    echo "Aerolyre's messages:"
    sort -u "$scratch/aerolyre.log" | sed 's/^/  /'
fi
