#!/usr/bin/env bash
# A JACK server that stalls while a note is played densely: under a private X server (Xvfb)
# and a private JACK server (dummy driver) with the counting MIDI peer as the dump, the real
# program plays a note on the dump's port with the X pointer; the server is stopped (SIGSTOP)
# for longer than the port's ring lasts while the pointer moves every millisecond, and the note
# is released during the stall. While it is stopped the status line (and the terminal, once)
# says that the port did not take the messages; once it goes on (SIGCONT), with nothing
# played, the note-off reaches the dump, no note is left sounding, the log counts the burst
# once, and the program ends normally.
# What JACK does meanwhile (jackd2 1.9.21, dummy driver, synchronous as here): no client is
# kicked and nothing shuts down (an asynchronous server kicks none either); after SIGCONT the
# driver reports one xrun as long as the stall and carries on from the frame where it stopped. The port's ring holds about
# 6000 messages, some 3 s of this play; the port refuses the rest.
# Usage: stalled_server.sh PROGRAM [STALL_SECONDS]   (12 s when not given)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -ge 1 && $# -le 2 ]] || fail "usage: $0 PROGRAM [STALL_SECONDS]"
program="$1"
stall="${2:-12}"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2 python3:python3

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump
start_program "$program" --port "${dump_port%%:*}" || fail "the program did not start"
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge 6 ]]" ||
    fail "the settings sequence did not arrive: $(messages_after 0 | tr '\n' ',')"
# The terminal's copy of the status line's notice.
notice_pattern="^aerolyre: ${dump_port} did not take [0-9]+ messages\$"
# The log's line for the burst.
log_pattern="^aerolyre: MIDI: ${dump_port} did not take [0-9]+ messages while it was busy: "

# True when the notes that the dump's messages start all end (note-off, a note-on of velocity
# 0, or all-notes-off or all-sound-off on their channel).
nothing_sounds() {
    messages_after 0 | python3 -c '
import sys
sounding = set()
for line in sys.stdin:
    b = [int(x, 16) for x in line.split()]
    if len(b) < 3:
        continue
    kind, channel = b[0] & 0xF0, b[0] & 0x0F
    if kind == 0x90 and b[2] > 0:
        sounding.add((channel, b[1]))
    elif kind == 0x80 or kind == 0x90:
        sounding.discard((channel, b[1]))
    elif kind == 0xB0 and b[1] in (120, 123):
        sounding = {n for n in sounding if n[0] != channel}
sys.exit(1 if sounding else 0)'
}

# Press on the board (client 2,34, 992x398) and wait for the note-on.
y=$((34 + 150))
xdotool mousemove --window "$window" 300 "$y" mousedown 1
wait_for 10 bash -c "grep -qi ' 90 .. 7f' '$work/dump.txt'" ||
    fail "no note-on arrived: $(messages_after 0 | tr '\n' ',')"
before_stall="$(dump_lines)"

# The server stops; the pointer moves back and forth every millisecond, one X request each.
kill -STOP "$jack_pid"
stopped_at=$SECONDS
moves=()
for ((i = 0; i < 2000; i++)); do
    moves+=(mousemove --window "$window" $((300 + i % 400)) "$y" sleep 0.001)
done
while ((SECONDS - stopped_at < stall - 4)); do
    xdotool "${moves[@]}"
done
xdotool mouseup 1
# The release did not reach the dump; the window's check says why, while the server is stopped
# (the program may still be taking the moves queued before the release).
wait_for 4 grep -Eq "$notice_pattern" "$work/program.log" ||
    fail "no notice of the refused messages: $(cat "$work/program.log")"
left=$((stall - (SECONDS - stopped_at)))
((left <= 0)) || sleep "$left"
nothing_sounds && fail "the note ended while the server was stopped: nothing was refused"
kill -CONT "$jack_pid"

# Nothing is played now: the note-off comes with the window's next checks.
wait_for 5 nothing_sounds ||
    fail "a note still sounds 5 s after the server went on:
$(messages_after "$before_stall" | tail -n 5 | tr '\n' ',')
the program's output: $(cat "$work/program.log")
the JACK server's output: $(tail -n 20 "$work/jackd.log")"
wait_for 5 bash -c "grep -Eq '$log_pattern' '$work/program.log'" ||
    fail "the log does not count the refused messages: $(cat "$work/program.log")"
[[ $(grep -Ec "$log_pattern" "$work/program.log") -eq 1 ]] ||
    fail "the log counts the burst more than once: $(grep -E "$log_pattern" "$work/program.log")"
[[ $(grep -Ec "$notice_pattern" "$work/program.log") -eq 1 ]] ||
    fail "the terminal heard the notice more than once: $(cat "$work/program.log")"
grep -q 'has stopped\|has gone' "$work/program.log" &&
    fail "the port was taken for gone: $(cat "$work/program.log")"

held="$(messages_after "$before_stall" | wc -l)"
end_program_normally
output_reset() { [[ "$(messages_after 0 | tr '\n' ',')" == *"$reset_sequence" ]]; }
wait_for 5 output_reset ||
    fail "the output was not reset at the end: $(messages_after 0 | tail -n 40 | tr '\n' ',')"
echo "after a ${stall} s stall the dump got $held messages, the last note-off among them:"
grep -E "$notice_pattern|$log_pattern" "$work/program.log"
