#!/usr/bin/env bash
# The real program end to end: under a private X server (Xvfb) and a private JACK server
# (dummy driver) with the counting MIDI peer as the dump, it chooses the dump's port in the
# "MidiOut" box, presses, drags and releases on the board with the X pointer, and shuts down.
# The dump must show exactly: the settings sequence on the device choice, bend and expression
# then the note-on, further bend/expression pairs, the note-off, and the reset on shutdown.
# Usage: play_on_jack_port.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2

# A private X server on a display no one uses.
start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump

start_program "$program" || fail "the program did not start"
[[ -z "$(messages_after 0)" ]] ||
    fail "messages reached the dump before its port was chosen: $(messages_after 0)"

# Choose the dump's port: open the "MidiOut" box (598,8 164x18) and take the item below
# "Default Midi Port", the only other port on this private server.
open_popup 680 17 || fail "the device list did not open"
xdotool key Down Return
wait_for 10 dump_has 6 ||
    fail "the settings sequence did not arrive: $(messages_after 0 | tr '\n' ',')"

# Play on the board (client 2,34, 992x398): press left of centre, drag right and down, release.
board_top=34
xdotool mousemove --window "$window" 300 $((board_top + 100)) mousedown 1
for step in 1 2 3 4 5 6; do
    sleep 0.05
    xdotool mousemove --window "$window" $((300 + step * 60)) $((board_top + 100 + step * 30))
done
sleep 0.05
xdotool mouseup 1
wait_for 10 bash -c "tail -n 1 '$work/dump.txt' | grep -qi ' 80 48 00'" ||
    fail "no note-off arrived: $(messages_after 0 | tr '\n' ',')"

# Shut down as a close of the window does.
end_program_normally
wait_for 10 reset_after 0 || true

actual="$(messages_after 0 | tr '\n' ',')"
pair="E0 [0-7][0-9A-F] [0-7][0-9A-F],B0 0B [0-7][0-9A-F],"
expected="^${settings_sequence}${pair}90 48 7F,(${pair})+80 48 00,${reset_sequence}\$"
if ! grep -Eq "$expected" <<<"$actual"; then
    fail "the dump shows: $actual
expected (as a pattern): $expected
the program's output: $(cat "$work/program.log")
the JACK server's output: $(tail -n 20 "$work/jackd.log")"
fi
moves="$(grep -o 'B0 0B' <<<"$actual" | wc -l)"
echo "the dump shows the settings sequence, a note with $moves bend/expression pairs and the reset:"
echo "$actual"
