#!/usr/bin/env bash
# The real program end to end: under a private X server (Xvfb) and a private JACK server
# (dummy driver) with jack_midi_dump as the MIDI peer, it chooses the dump's port in the
# "MidiOut" box, presses, drags and releases on the board with the X pointer, and shuts down.
# The dump must show exactly: the settings sequence on the device choice, bend and expression
# then the note-on, further bend/expression pairs, the note-off, and the reset on shutdown.
# Usage: play_on_jack_port.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
for tool in Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_midi_dump:jackd2 jack_lsp:jackd2 \
    stdbuf:coreutils; do
    command -v "${tool%%:*}" >/dev/null || fail "'${tool%%:*}' is not installed (Debian package ${tool#*:})"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/aerolyre-e2e.XXXXXX")" || fail "cannot create a scratch directory"
xvfb_pid="" jackd_pid="" dump_pid="" program_pid=""
# Ends one process with the signal, then firmly after 10 s, and reaps it.
end_process() {
    local pid="$1" signal="$2"
    [[ -n "$pid" ]] || return 0
    kill "-$signal" "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
# Ends what this script started, by process id, then removes the scratch. jack_midi_dump
# leaves the server cleanly on SIGINT; a killed client would hold a synchronous server up.
cleanup() {
    end_process "$program_pid" TERM
    end_process "$dump_pid" INT
    end_process "$jackd_pid" TERM
    end_process "$xvfb_pid" TERM
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds="$1"
    shift
    for ((i = 0; i < seconds * 20; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

# A private X server on a display no one uses.
start_xvfb "$work" 1280x800x24 || fail "no X server"

# A private JACK server. JACK's machine-wide table holds 8 servers, and a server that could
# not clean up keeps its name's entry until a server of that name starts again: so a small
# pool of fixed names, the first one no running server has.
export JACK_NO_START_SERVER=1
server=""
for i in 0 1 2 3 4 5 6 7; do
    name="aerolyre-e2e-$i"
    JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1 && continue
    # Synchronous: a cycle waits for every client, so a peer that is late (no real-time
    # scheduling here) still gets every message instead of skipping a cycle.
    jackd --no-realtime --sync --timeout 2000 --name "$name" -d dummy -r 48000 -p 128 \
        >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    if JACK_DEFAULT_SERVER="$name" wait_for 10 jack_lsp; then
        server="$name"
        break
    fi
    end_process "$jackd_pid" TERM
    jackd_pid=""
done
[[ -n "$server" ]] || fail "no JACK server came up: $(cat "$work/jackd.log")"
export JACK_DEFAULT_SERVER="$server"

# The peer: one MIDI input port whose every message is printed, line by line.
stdbuf -oL jack_midi_dump aerolyre-e2e-dump >"$work/dump.txt" 2>"$work/dump.err" &
dump_pid=$!
port="aerolyre-e2e-dump:input"
wait_for 10 bash -c "jack_lsp | grep -qx '$port'" || fail "jack_midi_dump's port did not appear"

# The messages the dump has received, one per line, as upper-case hex bytes.
messages() {
    sed -n 's/^ *[0-9]*:\(\( [0-9a-f][0-9a-f]\)*\).*/\1/p' "$work/dump.txt" | sed 's/^ //' |
        tr 'a-f' 'A-F'
}

# The program, with no PulseAudio server and no ALSA device: its default port, the built-in
# synth, plays through the JACK server or finds no output; either way nothing reaches the
# dump until its port is chosen.
echo "# no devices" >"$work/asound.conf"
PULSE_SERVER="unix:$work/no-pulse" ALSA_CONFIG_PATH="$work/asound.conf" QT_QPA_PLATFORM=xcb \
    "$program" >"$work/program.log" 2>&1 &
program_pid=$!
window="$(xdotool search --sync --onlyvisible --name '^Aerolyre$' 2>/dev/null | head -n 1)" ||
    fail "the window did not appear: $(cat "$work/program.log")"
[[ -n "$window" ]] || fail "the window did not appear: $(cat "$work/program.log")"
wait_for 10 bash -c "xdotool getwindowgeometry $window | grep -q 'Geometry: 994x452'" ||
    fail "the window's client area is not 994x452: $(xdotool getwindowgeometry "$window")"
[[ -z "$(messages)" ]] || fail "messages reached the dump before its port was chosen: $(messages)"

# Choose the dump's port: open the "MidiOut" box (598,8 164x18) and take the item below
# "Default Midi Port", the only other port on this private server.
xdotool mousemove --window "$window" 680 17 click 1
sleep 0.5
xdotool key Down Return
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge 6 ]]" ||
    fail "the settings sequence did not arrive: $(messages | tr '\n' ',')"

# Play on the board (0,34 992x398): press left of centre, drag right and down, release.
board_top=34
xdotool mousemove --window "$window" 300 $((board_top + 100)) mousedown 1
for step in 1 2 3 4 5 6; do
    sleep 0.05
    xdotool mousemove --window "$window" $((300 + step * 60)) $((board_top + 100 + step * 30))
done
sleep 0.05
xdotool mouseup 1
sleep 0.5

# Shut down as a close of the window does (no window manager runs here to close it): the
# program ends its message loop on SIGTERM, the window is destroyed and the port reset.
kill -TERM "$program_pid"
wait_for 20 bash -c "! kill -0 $program_pid" || fail "the program did not end on SIGTERM"
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with status $status: $(cat "$work/program.log")"
sleep 0.5

actual="$(messages | tr '\n' ',')"
reset=""
for channel in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    reset+="B$channel 7B 00,B$channel 78 00,"
done
settings="B0 7B 00,C0 4F,B0 65 00,B0 64 00,B0 06 12,E0 00 40,"
pair="E0 [0-7][0-9A-F] [0-7][0-9A-F],B0 0B [0-7][0-9A-F],"
expected="^${settings}${pair}90 48 7F,(${pair})+80 48 00,${reset}\$"
if ! grep -Eq "$expected" <<<"$actual"; then
    fail "the dump shows: $actual
expected (as a pattern): $expected
the program's output: $(cat "$work/program.log")
the JACK server's output: $(tail -n 20 "$work/jackd.log")"
fi
moves="$(grep -o 'B0 0B' <<<"$actual" | wc -l)"
echo "the dump shows the settings sequence, a note with $moves bend/expression pairs and the reset:"
echo "$actual"
