#!/usr/bin/env bash
# The settings row and the Options menu through the X server, as a player uses them, on the
# real program with the counting MIDI peer as the dump:
# - a wheel turn over the device list while the focus is in the Voice box changes nothing (Qt
#   gives a combo box the focus on a wheel turn before it sees it); with the focus on the list,
#   a turn chooses the next device;
# - the menu's Loudness: after a note released at the bottom (expression 0), choosing velocity
#   sets expression back to 127, and the next note sounds at its velocity.
# Usage: settings_row.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump
start_program "$program" --port "${dump_port%%:*}" || fail "the program did not start"
wait_for 10 dump_has 6 ||
    fail "the settings sequence did not arrive: $(messages_after 0 | tr '\n' ',')"
received() { messages_after "$1" | tr '\n' ','; }

# The wheel over the device list (598,8 164x18) with the focus in the Voice box (131,7).
xdotool mousemove --window "$window" 145 17 click 1
sleep 0.3
start="$(dump_lines)"
xdotool mousemove --window "$window" 680 17
sleep 0.2
for button in 5 5 4; do
    xdotool click "$button"
    sleep 0.2
done
# Nothing yet; should the turns come late, the reset below shows what they sent before it.
sleep 0.5
[[ -z "$(received "$start")" ]] ||
    fail "a wheel turn over the device list changed the device: $(received "$start")"

# With the focus on the list (five Tabs on from the Voice box: its name, Range, Draw, Clear),
# the wheel chooses the next device, the virtual port: the dump hears the reset of the port
# it leaves.
xdotool mousemove --window "$window" 145 17 click 1
sleep 0.3
xdotool key Tab Tab Tab Tab Tab
sleep 0.3
xdotool mousemove --window "$window" 680 17 click 5
wait_for 10 dump_has $((start + 32)) ||
    fail "the wheel on the focused list did not change the device: $(received "$start")"
[[ "$(received "$start")" == "$reset_sequence" ]] ||
    fail "leaving the dump's port sent $(received "$start"), not the reset"
# Back to the dump's port.
start="$(dump_lines)"
xdotool click 4
wait_for 10 dump_has $((start + 6)) ||
    fail "the wheel did not choose the dump's port again: $(received "$start")"
[[ "$(received "$start")" == "$settings_sequence" ]] ||
    fail "choosing the dump's port again sent $(received "$start")"

# A note released at the bottom of the board (client 2,34, 992x398): expression 0.
board_top=34
start="$(dump_lines)"
xdotool mousemove --window "$window" 500 $((board_top + 100)) mousedown 1
sleep 0.1
xdotool mousemove --window "$window" 500 $((board_top + 398))
sleep 0.1
xdotool mouseup 1
wait_for 10 bash -c "tail -n 1 '$work/dump.txt' | grep -qi ' 80 48 00'" ||
    fail "no note-off: $(received "$start")"
[[ "$(received "$start")" == *"B0 0B 00,80 48 00," ]] ||
    fail "the note did not end at expression 0: $(received "$start")"

# Options (927,6 60x25) > Loudness (the fourth entry) > velocity (the fifth).
start="$(dump_lines)"
open_popup 957 18 || fail "the Options menu did not open"
xdotool key Down Down Down Down
open_popup key Right || fail "the Loudness menu did not open"
xdotool key Down Down Down Down Return
wait_for 10 dump_has $((start + 1)) ||
    fail "choosing velocity sent nothing"
[[ "$(received "$start")" == "B0 0B 7F," ]] ||
    fail "leaving expression sent $(received "$start"), not B0 0B 7F"

# The next note: its loudness in the note-on's velocity (the middle of the board: 64), no
# expression.
start="$(dump_lines)"
xdotool mousemove --window "$window" 500 $((board_top + 199)) mousedown 1
sleep 0.1
xdotool mouseup 1
wait_for 10 bash -c "tail -n 1 '$work/dump.txt' | grep -qi ' 80 48 00'" ||
    fail "no note-off after the switch: $(received "$start")"
[[ "$(received "$start")" =~ ^E0\ [0-7][0-9A-F]\ [0-7][0-9A-F],90\ 48\ 40,80\ 48\ 00,$ ]] ||
    fail "the note after the switch: $(received "$start")"

end_program_normally
echo "the wheel leaves the device alone unless the list has the focus; leaving expression rests it"
