#!/usr/bin/env bash
# Starts the real program under its own Xvfb with no window manager and uses it with the X
# pointer and keyboard: the window's place and size, playing on the board, Save Image with
# its confirmation, and a clean end on SIGTERM.
# Usage: WindowUnderXvfb.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/../scripts/lib.sh"
program="$1"
need_tools Xvfb:xvfb xdotool:xdotool od:coreutils

start_scratch window
app_pid=""
end_app() { end_process "$app_pid" TERM; }
at_exit end_app
fail() {
    echo "FAIL: $*" >&2
    [[ -f "$scratch/app.log" ]] && sed 's/^/  program: /' "$scratch/app.log" >&2
    exit 1
}

start_xvfb "$scratch" 1280x1024x24 || fail "no X server"

mkdir "$scratch/work"
cd "$scratch/work"
JACK_NO_START_SERVER=1 "$program" >"$scratch/app.log" 2>&1 &
app_pid=$!
window="$(timeout 20 xdotool search --sync --name '^Aerolyre$' | head -1)" ||
    fail "no window titled Aerolyre appeared"

# No audio output here (no sound card, no sound server): the terminal hears why, once.
notice="aerolyre: No sound: the built-in synth found no audio output"
for ((i = 0; i < 200; i++)); do
    grep -qxF "$notice" "$scratch/app.log" && break
    sleep 0.1
done
grep -qxF "$notice" "$scratch/app.log" || fail "the terminal did not hear: $notice"

geometry="$(xdotool getwindowgeometry "$window")"
grep -q 'Geometry: 994x452' <<<"$geometry" || fail "window size: $geometry"
# Centred on the 1280 x 1024 screen; there is no frame without a window manager.
grep -q 'Position: 143,286' <<<"$geometry" || fail "window place: $geometry"

# Play: press on the board (client 2,34 is board 0,0), drag, release.
xdotool mousemove --window "$window" 302 234 mousedown 1 \
    mousemove --window "$window" 402 134 mousemove --window "$window" 502 184 mouseup 1
sleep 0.3
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while being played"

# Save Image, then close its confirmation with Return.
visible_windows() { xdotool search --onlyvisible --name '^Aerolyre$' | wc -l; }
xdotool mousemove --window "$window" 880 18 click 1
for ((i = 0; i < 50; i++)); do
    [[ $(visible_windows) -gt 1 ]] && break
    sleep 0.1
done
[[ $(visible_windows) -gt 1 ]] || fail "no confirmation box appeared"
shopt -s nullglob
files=(Aerolyre_????????_??????.bmp)
[[ ${#files[@]} -eq 1 ]] || fail "expected one saved image, found: ${files[*]:-none}"
[[ "$(head -c 2 "${files[0]}")" == "BM" ]] || fail "${files[0]} is no BMP file"
read -r width height < <(od -An -t d4 -j 18 -N 8 "${files[0]}")
# The bitmap covers the 992 x 398 board although the window has no frame.
[[ "$width" -eq 992 && "${height#-}" -eq 398 ]] || fail "saved image is ${width} x ${height}"
# The box takes the keyboard once it is up; Return on the main window does nothing.
for ((i = 0; i < 25 && $(visible_windows) > 1; i++)); do
    xdotool key Return
    sleep 0.2
done
[[ $(visible_windows) -eq 1 ]] || fail "the confirmation did not close"

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ $status -eq 0 ]] || fail "the program ended with status $status on SIGTERM"
[[ $(grep -cxF "$notice" "$scratch/app.log") -eq 1 ]] ||
    fail "the notice was printed more than once"
echo "the program runs under Xvfb and ends cleanly"
