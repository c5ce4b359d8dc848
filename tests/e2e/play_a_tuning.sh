#!/usr/bin/env bash
# Tunings and a fixed bend range end to end. Under a private X server (Xvfb) and a private
# JACK server (dummy driver) with the counting MIDI peer as the dump, the real program starts
# with
#   --port aerolyre-e2e-dump --tuning 19-edo.scl --snap 100
# The dump must get the settings sequence as ever; a note played with the X pointer across
# the board must bend only to degrees of 19 equal steps (to within a bend step). Then with
#   --bend-range 2
# the settings send a bend range of 2, and a slide with the pointer over nine semitones must
# strike the note again, each time in the order note-off, bend, expression, note-on, with every
# bend playing the position from its key within the reach of 1.75 semitones, and leave no
# note sounding after the release. Then, with no display: a file that is no tuning, a bad
# keyboard mapping, a FIFO, a device and a scale against a tuning are one line on stderr (the
# file's control bytes quoted) and status 2.
# Usage: play_a_tuning.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
tunings="$(cd "$(dirname "$0")/../../resources/tunings" && pwd)"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2 python3:python3

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump

start_program "$program" --port "${dump_port%%:*}" --tuning "$tunings/19-edo.scl" --snap 100 ||
    fail "the program did not start"
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge 6 ]]" ||
    fail "the settings sequence did not arrive at start: $(messages_after 0 | tr '\n' ',')"
actual="$(messages_after 0 | tr '\n' ',')"
[[ $actual == "$settings_sequence" ]] ||
    fail "at start the dump shows: $actual
expected: $settings_sequence"

play_stroke 48 100 230 380 520 610 760 905
played="$(messages_after "$start" | tr '\n' ',')"
python3 - "$played" <<'PY' || fail "the note is off the degrees of 19 equal steps: $played"
import sys
messages = [m for m in sys.argv[1].split(",") if m]
bends = [m for m in messages if m.startswith("E0 ")]
assert len(bends) == 7, bends
for m in bends:
    low, high = (int(b, 16) for b in m.split()[1:])
    pitch = 72 + (low + 128 * high - 8192) / 8192 * 18
    steps = (pitch - 60) * 19 / 12
    off = abs(steps - round(steps)) * 12 / 19
    assert off <= 18 / 8192, f"{m}: {pitch:.4f} lies {off:.4f} from a degree"
assert messages[2] == "90 48 7F" and messages[-1] == "80 48 00", messages
PY
echo "19 equal steps: every bend on a degree: $played"
end_process "$program_pid" TERM
program_pid=""

# A bend range of 2: the settings say so, and a slide strikes the note again.
start="$(dump_lines)"
start_program "$program" --port "${dump_port%%:*}" --bend-range 2 ||
    fail "the program did not start with --bend-range"
wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((start + 6)) ]]" ||
    fail "no settings sequence: $(messages_after "$start" | tr '\n' ',')"
actual="$(messages_after "$start" | tr '\n' ',')"
[[ $actual == "${settings_sequence/B0 06 12/B0 06 02}" ]] ||
    fail "with --bend-range 2 the settings are: $actual"

positions=()
for ((x = 496; x <= 744; x += 8)); do
    positions+=("$x")
done
play_stroke any "${positions[@]}"
slide="$(messages_after "$start" | tr '\n' ',')"
python3 - "$slide" "${positions[*]}" <<'PY' || fail "the slide is wrong: $slide"
import math, sys
messages = [m.split() for m in sys.argv[1].split(",") if m]
positions = [int(x) for x in sys.argv[2].split()]
def position_pitch(x):
    bend = max(-8192, min(8191, math.trunc(16384 / 992 * x) - 8192))
    return 72 + bend / 8192 * 18
def check_bend(x, bend, key):
    """The bend plays the position's pitch from key, to within half a bend step."""
    played = key + (int(bend[1], 16) + 128 * int(bend[2], 16) - 8192) * 2 / 8192
    assert abs(played - position_pitch(x)) <= 1 / 8192 + 1e-9, (x, bend, key)
# The press: bend, expression, note-on.
assert [m[0] for m in messages[:3]] == ["E0", "B0", "90"], messages[:3]
key = int(messages[2][1], 16)
check_bend(positions[0], messages[0], key)
i, strikes = 3, 0
for x in positions[1:]:
    pitch = position_pitch(x)
    if messages[i][0] == "80":
        # Struck again: note-off of the key, bend, expression, note-on of the nearest key.
        assert int(messages[i][1], 16) == key, (x, messages[i], key)
        assert [m[0] for m in messages[i + 1:i + 4]] == ["E0", "B0", "90"], messages[i:i + 4]
        assert abs(pitch - key) > 1.75, ("struck again within reach", x, key)
        key = int(messages[i + 3][1], 16)
        assert abs(pitch - key) <= 0.5, ("not the nearest key", x, key)
        check_bend(x, messages[i + 1], key)
        i, strikes = i + 4, strikes + 1
    else:
        assert [m[0] for m in messages[i:i + 2]] == ["E0", "B0"], messages[i:i + 2]
        assert abs(pitch - key) <= 1.75, ("not struck again beyond reach", x, key)
        check_bend(x, messages[i], key)
        i += 2
# The release ends the key sounding, and that is all: no note is left.
assert messages[i:] == [["80", "%02X" % key, "00"]], messages[i:]
assert strikes >= 3, strikes
PY
echo "--bend-range 2: a slide over nine semitones struck again in order, nothing left: $slide"
end_process "$program_pid" TERM
program_pid=""

# The command line alone, with no display: a bad file is one line naming it, its line and
# why, and status 2, before any window.
printf '! bad.scl\nthirds\n2\n-5/4\n2/1\n' >"$work/bad.scl"
printf '0\n0\n127\n60\n69\nA440\n12\n' >"$work/bad.kbm"
printf 'clears the screen\n2\n\033[2J\a\n2/1\n' >"$work/escape.scl"
mkfifo "$work/fifo.scl"
expect() { # expected-line arguments...
    local expected="$1"
    shift
    # Bounded: a file that is waited on must not hold the script up.
    run_alone timeout 60 "$program" "$@"
    [[ $status -eq 2 ]] || fail "'$*' ended with status $status, not 2: $err"
    [[ -z $out && $(wc -l <"$work/err") -eq 1 && $err == "$expected" ]] ||
        fail "'$*' printed '$err' (stdout '$out'), not '$expected'"
}
expect "aerolyre: --tuning: $work/bad.scl:4: the ratio \"-5/4\" is negative" \
    --tuning "$work/bad.scl"
expect "aerolyre: --kbm: $work/bad.kbm:6: the reference frequency is due here, a number of Hz above 0 such as 440.0, not \"A440\"" \
    --tuning "$tunings/31-edo.scl" --kbm "$work/bad.kbm"
# The file's bytes reach the terminal as plain text, not as an escape sequence and a bell.
expect "aerolyre: --tuning: $work/escape.scl:3: \"\\x1b[2J\\a\" is not a ratio (a/b or a whole number) nor cents" \
    --tuning "$work/escape.scl"
# What is no regular file: a FIFO would block the start, a device would fill the memory.
expect "aerolyre: --tuning: $work/fifo.scl: not a regular file" --tuning "$work/fifo.scl"
expect "aerolyre: --kbm: /dev/zero: not a regular file" \
    --tuning "$tunings/31-edo.scl" --kbm /dev/zero
expect "aerolyre: --scale and --tuning: a tuning shows its own degrees, so the scale must stay chromatic" \
    --scale D-dorian --tuning "$tunings/31-edo.scl"
expect "aerolyre: --bend-range takes a whole number of semitones from 1 to 96, not \"0\"" \
    --bend-range 0
echo "the command line: a bad tuning, a bad mapping, a tuning's escape sequence quoted, a FIFO," \
    "a device, a scale against a tuning and a bend range of 0 refused"
