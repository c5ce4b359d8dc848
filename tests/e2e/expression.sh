#!/usr/bin/env bash
# Loudness targets and MPE end to end. Under a private X server (Xvfb) and a private JACK
# server (dummy driver) with the counting MIDI peer as the dump, the real program starts once per
# --loudness target on the dump's port and plays a note with the X pointer: a press, two
# moves, a release. The dump must show the target's message where expression stands by
# default (after each bend), or, for velocity, the loudness of the press as the note-on's
# velocity and bends alone. Then, with --mpe, the MPE configuration and the settings of every
# channel of the zone at start, two notes on their own member channels, and the reset.
# Usage: expression.sh PROGRAM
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

board_top=34
bend="E[0-9A-F] [0-7][0-9A-F] [0-7][0-9A-F],"
data="[0-7][0-9A-F]"

# Starts the program with the options given on the dump's port and waits for $1 messages of
# its settings.
start_on_dump() {
    local settings="$1"
    shift
    start="$(dump_lines)"
    start_program "$program" --port "${dump_port%%:*}" "$@" || fail "the program did not start ($*)"
    wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((start + settings)) ]]" ||
        fail "the settings did not arrive ($*): $(messages_after "$start" | tr '\n' ',')"
}

reset_arrived() { [[ $(messages_after "$before" | wc -l) -ge 32 ]]; }
# Ends the program with SIGTERM; the dump must then show the reset.
stop_program() {
    before="$(dump_lines)"
    end_program_normally
    wait_for 10 reset_arrived || true
    local actual
    actual="$(messages_after "$before" | tr '\n' ',')"
    [[ $actual == "$reset_sequence" ]] || fail "the shutdown sent $actual, not the reset"
}

bends_arrived() { [[ $(messages_after "$played_from" | grep -c '^E') -ge $1 ]]; }
note_off_arrived() { messages_after "$played_from" | grep -qx "$1"; }
# Plays a note at board y $1 (x 300, then 400 and 500 at y + 20) and waits for each move's
# bend on the port, then for the note-off $2.
play_note() {
    local y="$1" note_off="$2" count=1 x
    played_from="$(dump_lines)"
    xdotool mousemove --window "$window" 300 $((board_top + y)) mousedown 1
    for x in 400 500; do
        wait_for 10 bends_arrived "$count" ||
            fail "the board did not answer before x $x: $(messages_after "$played_from" | tr '\n' ',')"
        count=$((count + 1))
        xdotool mousemove --window "$window" "$x" $((board_top + y + 20))
    done
    wait_for 10 bends_arrived "$count" || fail "the board did not answer at x 500"
    xdotool mouseup 1
    wait_for 10 note_off_arrived "$note_off" ||
        fail "no note-off $note_off: $(messages_after "$played_from" | tr '\n' ',')"
    played="$(messages_after "$played_from" | tr '\n' ',')"
}

# Each target: the message that follows every bend ("" for none), and whether the note-on
# carries the press's loudness.
declare -A after_bend=(
    [cc11]="B0 0B $data,"
    [cc7]="B0 07 $data,"
    [cc74]="B0 4A $data,"
    [pressure]="D0 $data,"
    [none]=""
    [velocity]=""
)
press_loudness=""
for target in cc11 cc7 cc74 pressure none velocity; do
    start_on_dump 6 --loudness "$target"
    actual="$(messages_after "$start" | tr '\n' ',')"
    [[ $actual == "$settings_sequence" ]] || fail "--loudness $target: at start $actual"
    play_note 100 "80 48 00"
    pair="${bend}${after_bend[$target]}"
    if [[ $target == velocity ]]; then
        velocity="$(sed -n 's/.*,90 48 \([0-9A-F][0-9A-F]\),.*/\1/p' <<<",$played")"
        [[ $velocity == "$press_loudness" ]] ||
            fail "--loudness velocity: note-on velocity $velocity, not the press's loudness" \
                "$press_loudness: $played"
        note_on="90 48 $velocity,"
    else
        note_on="90 48 7F,"
    fi
    [[ $played =~ ^${pair}${note_on}(${pair}){2}80\ 48\ 00,$ ]] ||
        fail "--loudness $target: the note is $played"
    if [[ $target == cc11 ]]; then
        # The press's expression: the velocity target must send the same value.
        press_loudness="$(sed -n 's/^E0 .. ..,B0 0B \(..\),.*/\1/p' <<<"$played")"
        [[ -n $press_loudness && $press_loudness != 00 ]] ||
            fail "no press loudness in $played"
    fi
    stop_program
    echo "--loudness $target: $played"
done

# MPE: the configuration on the manager channel (RPN 6, 15 member channels), then every
# channel's settings.
mpe_settings="B0 65 00,B0 64 06,B0 06 0F,"
for channel in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    mpe_settings+="B$channel 7B 00,C$channel 4F,B$channel 65 00,B$channel 64 00,"
    mpe_settings+="B$channel 06 12,E$channel 00 40,"
done
start_on_dump 99 --mpe
actual="$(messages_after "$start" | tr '\n' ',')"
[[ $actual == "$mpe_settings" ]] || fail "--mpe: at start $actual
expected: $mpe_settings"
# The first note takes member channel 2, the next one channel 3 (free longer than channel 2,
# which the first note has just left).
played_notes=""
for channel in 1 2; do
    play_note 100 "8$channel 48 00"
    pair="E$channel $data $data,B$channel 0B $data,"
    [[ $played =~ ^${pair}9$channel\ 48\ 7F,(${pair}){2}8$channel\ 48\ 00,$ ]] ||
        fail "--mpe: the note on channel $((channel + 1)) is $played"
    played_notes+="$played"
done
stop_program
echo "--mpe: the zone's configuration and settings, then $played_notes"
