#!/usr/bin/env bash
# The virtual port end to end. Under a private X server (Xvfb) and a private JACK server
# (dummy driver) the real program starts with --port "Virtual Port": its JACK port
# Aerolyre:virtual_out must appear connected to nothing. jack_connect then connects the
# counting MIDI peer to it, as a patchbay or a DAW would, and a note played with the X pointer
# must reach the peer, after the output's state (voice, bend range, bend), which a peer that
# connects later gets at once, without cutting a note held. A settings change (the Voice box) must reach it too and keep the
# connection, and the shutdown must send the reset through it. Then once more with MPE, a
# loudness target, a scale and a recording at once.
# The ALSA sequencer port "Aerolyre:virtual out" is checked where the machine has a sequencer.
# Usage: virtual_port.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2 \
    jack_connect:jackd2 jack_disconnect:jackd2 stdbuf:coreutils /usr/bin/python3:python3

virtual_port="Aerolyre:virtual_out"
start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump

# Starts the program on the virtual port with the options given; waits for its JACK port.
start_on_virtual_port() {
    start_program "$program" --port "Virtual Port" "$@" || fail "the program did not start ($*)"
    wait_for 10 bash -c "jack_lsp | grep -qx '$virtual_port'" ||
        fail "no JACK port $virtual_port ($*): $(jack_lsp) $(cat "$work/program.log")"
}
connected() { jack_lsp -c "$virtual_port" | grep -qx "[[:space:]]*$dump_port"; }
# Connects the dump to the port, as a patchbay or a DAW would.
connect_dump() {
    jack_connect "$virtual_port" "$dump_port" || fail "jack_connect failed"
    wait_for 10 connected || fail "the connection did not come up"
}

start_on_virtual_port
# Connected to nothing: the settings went out to no one.
[[ -z "$(jack_lsp -c "$virtual_port" | tail -n +2)" ]] ||
    fail "$virtual_port was connected by itself: $(jack_lsp -c "$virtual_port")"
[[ -z "$(messages_after 0)" ]] || fail "the dump got messages unconnected: $(messages_after 0)"

# The state a peer that connects gets: the voice, the bend range (RPN 0/0 and its null) and the
# bend; then the loudness once one was sent.
setup="C0 4F,B0 65 00,B0 64 00,B0 06 12,B0 65 7F,B0 64 7F,E0 00 40,"
start="$(dump_lines)"
connect_dump

# A note on the board (client 2,34, 992x398) at once: press, two moves, release. The set-up
# comes before it.
board_top=34
expressions_arrived() { [[ $(messages_after "$start" | grep -c '^B0 0B ') -ge $1 ]]; }
xdotool mousemove --window "$window" 300 $((board_top + 100)) mousedown 1
count=1
for x in 400 500; do
    wait_for 10 expressions_arrived "$count" ||
        fail "the board did not answer before x $x: $(messages_after "$start" | tr '\n' ',')"
    count=$((count + 1))
    xdotool mousemove --window "$window" "$x" $((board_top + 120))
done
wait_for 10 expressions_arrived "$count" || fail "no answer at x 500"
# Connected again while the note is held: the set-up again, the bend and expression as they
# are, and the note goes on.
held="$(dump_lines)"
jack_disconnect "$virtual_port" "$dump_port" || fail "jack_disconnect failed"
wait_for 10 bash -c "! jack_lsp -c '$virtual_port' | grep -qx '[[:space:]]*$dump_port'" ||
    fail "the peer did not disconnect"
connect_dump
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((held + 8)) ]]" ||
    fail "no set-up while the note was held: $(messages_after "$held" | tr '\n' ',')"
again="$(messages_after "$held" | tr '\n' ',')"
[[ $again =~ ^C0\ 4F,B0\ 65\ 00,B0\ 64\ 00,B0\ 06\ 12,B0\ 65\ 7F,B0\ 64\ 7F,E0\ [0-7][0-9A-F]\ [0-7][0-9A-F],B0\ 0B\ [0-7][0-9A-F],$ ]] ||
    fail "reconnected with a note held, the peer got: $again"
xdotool mousemove --window "$window" 550 $((board_top + 120))
wait_for 10 expressions_arrived "$((count + 2))" || fail "no answer after reconnecting"
xdotool mouseup 1
wait_for 10 bash -c "tail -n 1 '$work/dump.txt' | grep -qi ' 80 48 00'" ||
    fail "no note-off arrived: $(messages_after "$start" | tr '\n' ',')"
played="$(messages_after "$start" | tr '\n' ',')"
pair="E0 [0-7][0-9A-F] [0-7][0-9A-F],B0 0B [0-7][0-9A-F],"
[[ ${played#"$setup"} != "$played" ]] ||
    fail "the peer did not get the set-up first: $played"
after_setup="${played#"$setup"}"
[[ ${after_setup%%"${again}"*} =~ ^${pair}90\ 48\ 7F,(${pair}){2,}$ ]] ||
    fail "the note through the virtual port is not as played: $played"
[[ ${after_setup#*"${again}"} =~ ^(${pair})+80\ 48\ 00,$ ]] ||
    fail "the note did not go on after the peer connected again: $played"

# A settings change: voice 81 in the Voice box (131,7 41x21). It goes out through the port
# and keeps the connection.
start="$(dump_lines)"
xdotool mousemove --window "$window" 145 17 click 1
sleep 0.3
xdotool key Up
changed="B0 7B 00,C0 50,B0 65 00,B0 64 00,B0 06 12,E0 00 40,"
wait_for 10 dump_has $((start + 6)) ||
    fail "the settings change did not arrive: $(messages_after "$start" | tr '\n' ',')"
actual="$(messages_after "$start" | tr '\n' ',')"
[[ $actual == "$changed" ]] || fail "the settings change sent $actual, not $changed"
connected || fail "the settings change dropped the connection: $(jack_lsp -c "$virtual_port")"

start="$(dump_lines)"
end_program_normally
wait_for 10 reset_after "$start" || true
actual="$(messages_after "$start" | tr '\n' ',')"
[[ $actual == "$reset_sequence" ]] || fail "the shutdown sent $actual, not the reset"
jack_lsp | grep -q '^Aerolyre:' && fail "the client Aerolyre stayed on the server: $(jack_lsp)"
echo "JACK: $virtual_port connected by jack_connect carried the note, a settings change and" \
    "the reset: $played"

# With the other options at once: MPE, a loudness target, a scale with snap, and a recording.
# The note goes to member channel 2 with brightness and bends on C, D and E only; the file
# holds the zone's settings, then the note as the peer got it.
take="$work/together.mid"
# The voice chosen above is remembered: this run starts from no settings.
rm -rf "$XDG_CONFIG_HOME"
start_on_virtual_port --mpe --loudness cc74 --scale C-major --snap 100 --record "$take"
start="$(dump_lines)"
connect_dump
# The zone's configuration and every channel's state, as soon as the peer connects.
zone_setup="B0 65 00,B0 64 06,B0 06 0F,B0 65 7F,B0 64 7F,"
for channel in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    zone_setup+="C$channel 4F,B$channel 65 00,B$channel 64 00,B$channel 06 12,"
    zone_setup+="B$channel 65 7F,B$channel 64 7F,E$channel 00 40,"
done
wait_for 10 dump_has $((start + 117)) ||
    fail "the MPE set-up did not arrive: $(messages_after "$start" | tr '\n' ',')"
setup_got="$(messages_after "$start" | head -n 117 | tr '\n' ',')"
[[ $setup_got == "$zone_setup" ]] || fail "the MPE set-up differs:
$(diff <(tr ',' '\n' <<<"$setup_got") <(tr ',' '\n' <<<"$zone_setup"))"
start="$(dump_lines)"
bends_arrived() { [[ $(messages_after "$start" | grep -c '^E1 ') -ge $1 ]]; }
y=$((board_top + 150))
xdotool mousemove --window "$window" 522 "$y" mousedown 1
count=1
for x in 562 602; do
    wait_for 10 bends_arrived "$count" || fail "no answer before x $x with the options"
    count=$((count + 1))
    xdotool mousemove --window "$window" "$x" "$y"
done
wait_for 10 bends_arrived "$count" || fail "no answer at x 602 with the options"
xdotool mouseup 1
wait_for 10 bash -c "tail -n 1 '$work/dump.txt' | grep -qi ' 81 48 00'" ||
    fail "no note-off on channel 2: $(messages_after "$start" | tr '\n' ',')"
end_program_normally
wait_for 10 reset_after "$start" || true
together="$(messages_after "$start" | tr '\n' ',')"
in_tune="E1 (00 40|0E 47|1C 4E),B1 4A [0-7][0-9A-F],"
[[ $together =~ ^${in_tune}91\ 48\ 7F,(${in_tune}){2}81\ 48\ 00,${reset_sequence}$ ]] ||
    fail "with the options the peer got: $together"
zone="B0 65 00,B0 64 06,B0 06 0F,"
for channel in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    zone+="B$channel 7B 00,C$channel 4F,B$channel 65 00,B$channel 64 00,B$channel 06 12,E$channel 00 40,"
done
recorded="$(/usr/bin/python3 -c '
import sys, mido
print(",".join(" ".join(f"{b:02X}" for b in m.bytes())
               for m in mido.MidiFile(sys.argv[1]).tracks[0] if not m.is_meta), end=",")
' "$take")" || fail "mido cannot read $take"
# The output's reset at the exit is the device's own, below what is recorded.
note="${together%"$reset_sequence"}"
[[ $recorded == "$zone$zone_setup$note" ]] ||
    fail "the recording differs from the zone's settings, the set-up and what the peer got:
$(diff <(tr ',' '\n' <<<"$recorded") <(tr ',' '\n' <<<"$zone$zone_setup$note"))"
echo "with --mpe --loudness cc74 --scale C-major --snap 100 --record: $together"

# The ALSA sequencer port: only where the machine has a sequencer.
if [[ ! -e /dev/snd/seq ]]; then
    echo "SKIP ALSA: this machine has no ALSA sequencer (/dev/snd/seq), so the port" \
        "'Aerolyre:virtual out' cannot be checked here"
    exit 0
fi
command -v aseqdump >/dev/null || fail "'aseqdump' is not installed (Debian package alsa-utils)"
stop_dump || exit 1
end_process "$jack_pid" TERM
jack_pid=""
start_program "$program" --port "Virtual Port" || fail "the program did not start (ALSA)"
wait_for 10 bash -c "aconnect -o | grep -q \"'virtual out'\"" ||
    fail "no ALSA port 'Aerolyre:virtual out': $(aconnect -o)"
stdbuf -oL aseqdump -p "Aerolyre:virtual out" >"$work/aseq.txt" 2>&1 &
aseq_pid=$!
sleep 1
xdotool mousemove --window "$window" 300 $((board_top + 100)) mousedown 1
sleep 0.3
xdotool mouseup 1
wait_for 10 grep -q "Note off" "$work/aseq.txt" || {
    kill "$aseq_pid" 2>/dev/null
    fail "aseqdump saw no note: $(cat "$work/aseq.txt")"
}
kill "$aseq_pid" 2>/dev/null || true
grep -q "Note on" "$work/aseq.txt" || fail "aseqdump saw no note-on: $(cat "$work/aseq.txt")"
echo "ALSA: 'Aerolyre:virtual out' carried the note"
