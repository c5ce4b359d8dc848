#!/usr/bin/env bash
# A take from the Options menu end to end. Under a private X server (Xvfb) and a private JACK
# server (dummy driver) with jack_midi_dump as the MIDI peer, the real program plays onto the
# dump's port, and mido (an independent reader) reads the takes it saves:
#   1. a press, then Record, a note and Save MIDI File: the take starts with the output's state
#      as the dump last got it (program change, the bend range RPN 0 with its null, the bend,
#      the expression), then the note;
#   2. another note, then the window closed as a window manager's close button does: the
#      question comes up; Escape (Cancel) keeps the program playing; closed again, Return
#      (Save) saves the take into the current directory and the program ends with status 0;
#   3. a menu take never saved, then SIGTERM: status 0, the take saved as
#      Aerolyre_yyyymmdd_hhmmss.mid in the current directory, and stderr says so;
#   4. a menu take never saved, the window closed, Discard: status 0, no take left anywhere.
# Usage: menu_take.sh PROGRAM CLOSE_WINDOW (the tool that sends WM_DELETE_WINDOW)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PROGRAM CLOSE_WINDOW"
program="$(realpath "$1")" close_window="$(realpath "$2")"
[[ -x "$program" ]] || fail "no program at $program"
[[ -x "$close_window" ]] || fail "no window closer at $close_window"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_midi_dump:jackd2 jack_lsp:jackd2 \
    stdbuf:coreutils /usr/bin/python3:python3
/usr/bin/python3 -c "import mido" 2>/dev/null || fail "mido is missing (Debian package python3-mido)"

# shellcheck disable=SC2016  # Python, not shell
checker='
import sys
import mido


def messages(path):
    midi = mido.MidiFile(path)
    return [m for m in midi.tracks[0] if not m.is_meta]


def show(found):
    return ", ".join(" ".join(f"{b:02X}" for b in m.bytes()) for m in found)


def starts(path, bend, expression, notes):
    """The state first: the voice, the bend range and its null, then the last bend and
    expression the dump got (hex bytes); then the notes, each ended."""
    found = messages(path)
    want = ["C0 4F", "B0 65 00", "B0 64 00", "B0 06 12", "B0 65 7F", "B0 64 7F", bend,
            expression]
    head = [" ".join(f"{b:02X}" for b in m.bytes()) for m in found[:len(want)]]
    if head != want:
        sys.exit(f"{path} starts with {head}, not {want}")
    ons = [m for m in found if m.type == "note_on" and m.velocity > 0]
    offs = [m for m in found if m.type == "note_off" or (m.type == "note_on" and m.velocity == 0)]
    if len(ons) != int(notes) or len(offs) != int(notes):
        sys.exit(f"{path}: {len(ons)} note-ons and {len(offs)} note-offs, not {notes}: "
                 f"{show(found)}")
    print(f"{path}: the state, then {notes} notes")


{"starts": starts}[sys.argv[1]](*sys.argv[2:])
'
check() { /usr/bin/python3 -c "$checker" "$@"; }

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump
cd "$work"

board_top=34 x=$((2 + 496))
start=0
note_off_arrived() { messages_after "$start" | grep -qx '80 48 00'; }
program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }
saved_takes() { find . -maxdepth 1 -name 'Aerolyre_*.mid' | sort; }

# Plays a note at board height $1 and waits for its note-off.
play() {
    start="$(dump_lines)"
    xdotool mousemove --window "$window" "$x" $((board_top + $1)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
    wait_for 10 note_off_arrived || fail "no note-off: $(messages_after "$start" | tr '\n' ',')"
}
# Picks the Options menu's entry $1 (1 is "Note labels", 7 "Record", 8 "Save MIDI File").
menu_entry() {
    open_popup 957 18 || fail "the Options menu did not open"
    local keys=()
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
}
# The last message of a kind ($1, a regular expression) that the dump got.
last_message() { messages_after 0 | grep -E "$1" | tail -n 1; }
# The program's visible windows titled Aerolyre other than the main window: its boxes.
boxes() { xdotool search --onlyvisible --name '^Aerolyre$' 2>/dev/null | grep -vx "$window"; }
box_up() { [[ -n "$(boxes)" ]]; }
box_gone() { ! boxes | grep -qx "$1"; }
# Waits for a box over the window, then answers it with the key $1 and waits for it to go.
answer_box() {
    wait_for 10 box_up || fail "no box came up: $(cat program.log)"
    local box
    box="$(boxes | head -n 1)"
    sleep 0.3
    # shellcheck disable=SC2086  # $1 may be several keys
    xdotool key $1
    wait_for 10 box_gone "$box" || fail "the box did not close on $1"
}

echo "case 1: a menu take starts with the output's state"
start_program "$program" --port "${dump_port%%:*}" || fail "the program did not start"
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge 6 ]]" ||
    fail "the settings sequence did not arrive: $(messages_after 0 | tr '\n' ',')"
play 300
bend="$(last_message '^E0 ')" expression="$(last_message '^B0 0B ')"
menu_entry 7
play 100
menu_entry 8
answer_box Return # "MIDI File: ... was saved."
mapfile -t saved < <(saved_takes)
[[ ${#saved[@]} -eq 1 ]] || fail "Save MIDI File left ${#saved[@]} takes: ${saved[*]}"
check starts "${saved[0]}" "$bend" "$expression" 1 || fail "the saved take is not as played"
rm "${saved[0]}"

echo "case 2: closing the window asks about the unsaved take"
play 200
"$close_window" "$window" || fail "cannot close the window"
answer_box Escape # Cancel
! program_gone || fail "the program ended on Cancel: $(cat program.log)"
play 250 # still playing
"$close_window" "$window" || fail "cannot close the window"
answer_box Return # Save
answer_box Return # "MIDI File: ... was saved."
wait_for 10 program_gone || fail "the program did not end after the take was saved"
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with status $status: $(cat program.log)"
mapfile -t saved < <(saved_takes)
[[ ${#saved[@]} -eq 1 ]] || fail "closing with Save left ${#saved[@]} takes: ${saved[*]}"
check starts "${saved[0]}" "$bend" "$expression" 3 || fail "the take saved on close is not as played"
rm "${saved[0]}"

echo "case 3: SIGTERM saves a menu take never saved"
start_program "$program" --port "${dump_port%%:*}" || fail "the program did not start"
play 300
bend="$(last_message '^E0 ')" expression="$(last_message '^B0 0B ')"
menu_entry 7
play 100
end_program_normally
mapfile -t saved < <(saved_takes)
[[ ${#saved[@]} -eq 1 ]] || fail "SIGTERM left ${#saved[@]} takes: ${saved[*]}: $(cat program.log)"
grep -qx "aerolyre: the take that was not saved is in ${saved[0]#./}" program.log ||
    fail "stderr does not say where the take went: $(cat program.log)"
check starts "${saved[0]}" "$bend" "$expression" 1 || fail "the take saved at SIGTERM is not as played"
rm "${saved[0]}"

echo "case 4: closing the window and discarding the take"
start_program "$program" --port "${dump_port%%:*}" || fail "the program did not start"
menu_take="${TMPDIR:-/tmp}/aerolyre-take-$program_pid.mid"
menu_entry 7
play 100
[[ -f $menu_take ]] || fail "no take at $menu_take while recording"
"$close_window" "$window" || fail "cannot close the window"
answer_box "Tab space" # from Save to Discard
wait_for 10 program_gone || fail "the program did not end after Discard"
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with status $status: $(cat program.log)"
[[ -z "$(saved_takes)" && ! -e $menu_take ]] || fail "a discarded take was kept: $(saved_takes) $menu_take"
! grep -q "not saved" program.log || fail "stderr speaks of a discarded take: $(cat program.log)"
echo "all cases passed"
