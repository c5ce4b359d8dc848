#!/usr/bin/env bash
# The start options end to end. Under a private X server (Xvfb) and a private JACK server
# (dummy driver) with the counting MIDI peer as the dump, the real program starts with
#   --port aerolyre-e2e-dump --scale C-major --snap 100 --labels
# The dump must get the settings sequence at start, with no choice in the "MidiOut" box; then
# a note played with the X pointer across three board positions must bend only to the notes
# of C major nearest to them. Then Qt's own options beside ours, and the command line alone, with
# no display: --version, --help,
# a bad value of each kind (one line on stderr, status 2), --list-ports, and a --port that
# matches no device.
# Usage: play_in_tune.sh PROGRAM VERSION
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PROGRAM VERSION"
program="$1" version="$2"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump

start_program "$program" --port "${dump_port%%:*}" --scale C-major --snap 100 --labels ||
    fail "the program did not start"
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge 6 ]]" ||
    fail "the settings sequence did not arrive at start: $(messages_after 0 | tr '\n' ',')"
actual="$(messages_after 0 | tr '\n' ',')"
[[ $actual == "$settings_sequence" ]] ||
    fail "at start the dump shows: $actual
expected: $settings_sequence"

# Play on the board at board x 520, 560 and 600: with the snap at 100 % they sound C (bend 0),
# D (910) and E (1820) of base note 72, over a range of 36 semitones.
play_stroke 48 520 560 600

played="$(messages_after "$start" | tr '\n' ',')"
pair="E0 [0-7][0-9A-F] [0-7][0-9A-F],B0 0B [0-7][0-9A-F],"
[[ $played =~ ^${pair}90\ 48\ 7F,(${pair})+80\ 48\ 00,$ ]] ||
    fail "the note is not bend and expression, the note-on, more of them, the note-off: $played"
mapfile -t bends < <(messages_after "$start" | grep '^E0 ')
[[ ${bends[0]} == "E0 00 40" ]] || fail "the first bend is ${bends[0]}, not E0 00 40: $played"
for bend in "${bends[@]}"; do
    [[ $bend == "E0 00 40" || $bend == "E0 0E 47" || $bend == "E0 1C 4E" ]] ||
        fail "the bend $bend is off the notes C, D and E: $played"
done
[[ ${bends[-1]} == "E0 1C 4E" ]] || fail "the last bend is ${bends[-1]}, not E0 1C 4E: $played"
echo "the settings sequence at start, and the note in tune: $played"
# The window's part is done; the runs below must not meet it on the JACK server.
end_process "$program_pid" TERM
program_pid=""

# Qt's own options go to Qt, beside ours, and our values take any case.
start="$(dump_lines)"
start_program "$program" -platform xcb -style Fusion -display "$DISPLAY" --reverse \
    --port "${dump_port%%:*}" --scale c-MAJOR --loudness CC11 ||
    fail "the program did not start with Qt's options"
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((start + 6)) ]]" ||
    fail "no settings sequence with Qt's options: $(messages_after "$start" | tr '\n' ',')"
end_process "$program_pid" TERM
program_pid=""

# The command line alone.
run() { run_alone "$program" "$@"; }
# Fails unless the last run ended with status $1.
expect_status() {
    [[ $status -eq $1 ]] || fail "'${*:2}' ended with status $status, not $1
stdout: $out
stderr: $err"
}

run --version
expect_status 0 --version
[[ $out == "aerolyre $version" ]] || fail "--version prints '$out', not 'aerolyre $version'"

run --help
expect_status 0 --help
for option in --port --list-ports --soundfont --labels --scale --snap --help --version; do
    grep -Eq -- "(^|[ ,])$option( |=|,|$)" <<<"$out" || fail "--help does not list $option: $out"
done

for bad in "--snap 200" "--scale H-major" "--soundfont /nonexistent.sf2" \
    "--soundfont /etc/passwd" "--bogus" "-platformx xcb"; do
    read -ra arguments <<<"$bad"
    run "${arguments[@]}"
    expect_status 2 "$bad"
    name="${arguments[0]#-}"
    name="${name#-}"
    [[ $(wc -l <"$work/err") -eq 1 && $err == *"$name"* ]] ||
        fail "'$bad' does not print one line naming $name on stderr: $err"
done

# The private server's two outputs: the built-in synth and the dump.
devices=("Default Midi Port" "$dump_port")
run --list-ports
expect_status 0 --list-ports
for device in "${devices[@]}"; do
    grep -qxF "$device" <<<"$out" || fail "--list-ports does not list $device: $out"
done

run --port nothing-like-it
expect_status 2 --port nothing-like-it
for device in "${devices[@]}"; do
    grep -qx "[[:space:]]*$device" <<<"$err" ||
        fail "--port nothing-like-it does not list $device: $err"
done
echo "the command line: Qt's options, --version, --help, six bad values, --list-ports and" \
    "--port checked"
