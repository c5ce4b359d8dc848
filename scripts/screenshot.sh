#!/usr/bin/env bash
# Remakes docs/screenshot.png: starts the real program on a private Xvfb display, plays a
# curve on the board with the X pointer and grabs the window while the button is still held,
# so the trail of dots and the status line of the sounding note are in the picture.
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png] [-- PROGRAM_ARGUMENTS...]
# The arguments after -- go to the program, e.g. `-- --labels --scale D-dorian` for
# docs/screenshot-in-tune.png.
# Needs xvfb, xdotool and imagemagick (import, convert); they are only for these docs. A
# private JACK server with the dummy driver runs alongside, so that the built-in synth opens
# and really plays on a machine without a sound card.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
# Up to two places, then the program's own arguments after --.
places=()
while [[ $# -gt 0 && $1 != -- ]]; do
    places+=("$1")
    shift
done
if [[ $# -gt 0 ]]; then shift; fi
program_arguments=("$@")
if [[ ${#places[@]} -gt 2 ]]; then
    echo "usage: $0 [BUILD_DIR] [OUTPUT.png] [-- PROGRAM_ARGUMENTS...]" >&2
    exit 2
fi
build="${places[0]:-$root/build}"
output="${places[1]:-$root/docs/screenshot.png}"
fail() {
    echo "screenshot: $*" >&2
    [[ -f "${scratch:-}/app.log" ]] && sed 's/^/  program: /' "$scratch/app.log" >&2
    exit 1
}
need_tools Xvfb:xvfb xdotool:xdotool import:imagemagick convert:imagemagick jackd:jackd2 \
    jack_lsp:jackd2

# Build only the program; an existing build tree keeps its own options.
if [[ -f "$build/CMakeCache.txt" ]]; then
    cmake --build "$build" --target aerolyre --parallel "$(nproc)"
else
    "$root/scripts/build.sh" "$build" -DAEROLYRE_BUILD_TESTS=OFF -DAEROLYRE_BUILD_BENCH=OFF
fi
program="$(cd "$build" && pwd)/src/aerolyre"

start_scratch screenshot
app_pid=""
end_app() { end_process "$app_pid" TERM; }
at_exit end_app

start_xvfb "$scratch" 1100x600x24 || fail "no X server"

start_jack "$scratch" 128 --no-realtime ||
    fail "the JACK server did not start: $(cat "$scratch/jackd.log")"

# Run in the scratch directory, so nothing the program writes lands in the tree; its settings
# are the scratch's too (start_scratch), so the player's own never change the picture.
mkdir "$scratch/work"
(cd "$scratch/work" && exec "$program" "${program_arguments[@]}") >"$scratch/app.log" 2>&1 &
app_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Aerolyre$' | head -1)" ||
    fail "no window titled Aerolyre appeared"
sleep 1

# One and a half periods of a wave across the board (client 2,34 is the board's 0,0,
# the board is 992 x 398), in small steps so the trail reads as a line of dots.
mapfile -t points < <(awk 'BEGIN {
    n = 48
    for (i = 0; i <= n; i++) {
        t = i / n
        printf "%d %d\n", 2 + 70 + t * 850, 34 + 200 - 140 * sin(t * 3 * 3.14159265)
    }
}')
read -r x y <<<"${points[0]}"
xdotool mousemove --window "$window" "$x" "$y" mousedown 1
for point in "${points[@]:1}"; do
    read -r x y <<<"$point"
    xdotool mousemove --window "$window" "$x" "$y"
    sleep 0.04
done
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while being played"

# Grab the window alone while the note still sounds, then let go.
import -window "$window" "$scratch/shot.png" || fail "import could not grab the window"
xdotool mouseup 1
if grep -q -e "no audio output" -e "SoundFont" "$scratch/app.log"; then
    fail "the built-in synth did not play"
fi

mkdir -p "$(dirname "$output")"
convert "$scratch/shot.png" -strip "PNG24:$output" || fail "convert could not write $output"
echo "wrote $output ($(stat -c %s "$output") bytes)"
