#!/usr/bin/env bash
# The MIDI input end to end, up to the window. Under a private X server (Xvfb) and a private
# JACK server (dummy driver) with the MIDI source as a keyboard: the real program without
# --midi-in opens no input port; --midi-in with a text that names no source ends with one line
# and the sources, status 2; --midi-in with a part of the source's name, in another case,
# connects the source to Aerolyre:midi_in, and the program takes a burst of notes and of bytes
# that are no channel messages, the source going away, and a SIGTERM.
# Usage: midi_in.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2

input_port="Aerolyre:midi_in"
start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_source aerolyre-e2e-keys

# Without the option, the program starts as before: no input port.
start_program "$program" || fail "the program did not start"
! jack_lsp | grep -q ':midi_in$' || fail "an input port without --midi-in: $(jack_lsp)"
end_program_normally

run_alone "$program" --midi-in nothing-like-it
[[ $status -eq 2 ]] || fail "--midi-in nothing-like-it ended with status $status: $err"
[[ $(head -n 1 <<<"$err") == "aerolyre: --midi-in: no MIDI source's name contains \"nothing-like-it\"; the sources are:" ]] ||
    fail "--midi-in nothing-like-it says: $err"
grep -qx "[[:space:]]*$source_port" <<<"$err" || fail "--midi-in does not list $source_port: $err"

start_program "$program" --midi-in E2E-KEYS || fail "the program did not start with --midi-in"
connected() { jack_lsp -c "$input_port" | grep -qx "[[:space:]]*$source_port"; }
wait_for 10 connected || fail "$source_port is not connected to $input_port: $(jack_lsp -c)"

# A thousand notes in a second, with running status, real-time bytes, system-exclusive and
# system common messages among them.
events=()
for ((i = 0; i < 1000; i++)); do
    events+=("+0.5 90 $(printf '%02X' $((36 + i % 48))) 64" "+0.5 $(printf '%02X' $((36 + i % 48))) 00")
done
events+=("F0 7E 7F 09 01 F7" "F8" "B0 40 7F F2 01 02" "7F 7F" "E0 00")
play_source "${events[@]}"
kill -0 "$program_pid" || fail "the program ended while the keyboard played: $(cat "$work/program.log")"

stop_source
wait_for 10 grep -q "the MIDI source $source_port was disconnected" "$work/program.log" ||
    fail "the program's log does not say the source went: $(cat "$work/program.log")"
jack_lsp | grep -qx "$input_port" || fail "the input port went with the source"
end_program_normally
echo "the MIDI input: no port without --midi-in, a text that names no source, a connected" \
    "source's burst, the source going away"
