#!/usr/bin/env bash
# Two hands end to end: the computer's keys choose the notes, the pointer shapes them. Under a
# private X server (Xvfb) and a private JACK server with the counting MIDI peer as the dump, the
# real program starts with
#   --port aerolyre-e2e-dump --keys
# and the board has the keyboard focus: keys typed through the X server play from the C of
# Note's octave (A = 72 at Note 72), Z and X move an octave, Space holds released keys, a repeat
# plays nothing; the pointer over the board without a button bends the key's note; a click in a
# box ends the keys' notes and Esc gives the board the keys back; Right glides the key's note,
# Up makes it louder and Home brings it back. Then each key's pitch against
# a table, with a tuning and no mapping (19 equal steps, degree 0 on key 60), a mapping of the
# white keys only (just major) and 31 equal steps on the twelve keys as meantone spells them.
# Usage: two_hands.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
tunings="$(cd "$(dirname "$0")/../../resources/tunings" && pwd)"
e2e_setup Xvfb:xvfb xdotool:xdotool xset:x11-xserver-utils jackd:jackd2 jack_lsp:jackd2 \
    python3:python3

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump

# Starts the program with the keys on and the arguments given, gives its window the X input
# focus (no window manager does it here) and waits for the settings.
start_with_keys() {
    start="$(dump_lines)"
    start_program "$program" --port "${dump_port%%:*}" --keys "$@" ||
        fail "the program did not start with $*"
    xdotool windowfocus --sync "$window"
    wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((start + 6)) ]]" ||
        fail "no settings at start: $(messages_after "$start" | tr '\n' ',')"
}

# Types xdotool's key action $1 (keydown, keyup, key) of the keys after it and waits until the
# dump has $2 more messages than before (or, for 0, a moment).
# shellcheck disable=SC2317  # called through wait_for
arrived() { [[ $(messages_after "$start" | wc -l) -ge $1 ]]; }
keys() {
    local action="$1" expected="$2"
    shift 2
    start="$(dump_lines)"
    xdotool "$action" --delay 30 "$@"
    [[ $expected -eq 0 ]] && { sleep 0.3; return; }
    wait_for 10 arrived "$expected" ||
        fail "$action $*: $(messages_after "$start" | tr '\n' ',') (expected $expected messages)"
}

start_with_keys

# A key down and up: the note at the computer keys' velocity, from the board's focus at start.
keys keydown 3 a
[[ "$(messages_after "$start" | tr '\n' ',')" == "E0 00 40,B0 0B 64,90 48 7F," ]] ||
    fail "key A: $(messages_after "$start" | tr '\n' ',')"
keys keyup 1 a
[[ "$(messages_after "$start")" == "80 48 00" ]] || fail "key A up: $(messages_after "$start")"

# The keys along the row, an octave down and two up.
expect_key() { # KEY(xdotool) NOTE(hex)
    keys keydown 3 "$1"
    [[ "$(messages_after "$start" | tail -n 1)" == "90 $2 7F" ]] ||
        fail "key $1: $(messages_after "$start" | tr '\n' ',') (expected note $2)"
    keys keyup 1 "$1"
}
expect_key w 49
expect_key j 53
expect_key semicolon 58
keys key 0 z
expect_key a 3C
keys key 0 x x
expect_key k 60

# Space holds a released key until it goes up; a repeat of a held key plays nothing.
keys keydown 3 a
keys keydown 0 space
keys keyup 0 a
[[ -z "$(messages_after "$start")" ]] || fail "a key held by Space ended: $(messages_after "$start")"
keys keyup 1 space
[[ "$(messages_after "$start")" == "80 54 00" ]] || fail "Space up: $(messages_after "$start")"
# Held past the X server's repeat delay, A repeats: one note all the same.
xset r on r rate 200 30
start="$(dump_lines)"
xdotool keydown a
sleep 1.5
xdotool keyup a
wait_for 10 arrived 4 || fail "no note for A held"
[[ "$(messages_after "$start" | tr '\n' ',')" == "E0 00 40,B0 0B 64,90 54 7F,80 54 00," ]] ||
    fail "A held and repeated: $(messages_after "$start" | tr '\n' ',')"

# The pointer over the board, without a button, bends the key's note: 55 pixels is about two
# semitones of the board's 36 over 992.
xdotool mousemove --window "$window" 502 200
keys keydown 3 a
xdotool mousemove --window "$window" 557 200
wait_for 10 bash -c "[[ \$(tail -n +$((start + 1)) '$work/dump.txt' | grep -c ' e0 ') -ge 2 ]]" ||
    fail "the pointer did not bend the note: $(messages_after "$start" | tr '\n' ',')"
bend="$(messages_after "$start" | grep '^E0 ' | tail -n 1)"
python3 - "$bend" <<'PY' || fail "the pointer's bend is wrong: $bend"
import sys
low, high = (int(b, 16) for b in sys.argv[1].split()[1:])
moved = (low + 128 * high - 8192) / 8192 * 18
assert abs(moved - 55 * 36 / 992) < 0.01, moved
PY
# A click in the Note box takes the focus from the board: the key's note ends there.
xdotool mousemove --window "$window" 60 17 click 1
wait_for 10 bash -c "tail -n +$((start + 1)) '$work/dump.txt' | grep -q ' 80 54 00'" ||
    fail "the key's note did not end when the board lost the focus: $(messages_after "$start" | tr '\n' ',')"
keys keyup 0 a
# Esc gives the board the keys back.
xdotool key Escape
expect_key a 54

# From the keyboard alone: Right held glides the key's note up (two semitones a second), Up
# makes it louder, Home brings it back to the key's pitch.
keys keydown 3 a
xdotool keydown Right
sleep 0.5
xdotool keyup Right
wait_for 10 bash -c "[[ \$(tail -n +$((start + 1)) '$work/dump.txt' | grep -c ' e0 ') -ge 3 ]]" ||
    fail "Right did not glide the note: $(messages_after "$start" | tr '\n' ',')"
glided="$(messages_after "$start" | grep '^E0 ' | tail -n 1)"
python3 - "$glided" <<'PY' || fail "Right's glide is wrong: $glided"
import sys
low, high = (int(b, 16) for b in sys.argv[1].split()[1:])
moved = (low + 128 * high - 8192) / 8192 * 18
assert 0.2 < moved < 4, moved
PY
keys key 1 Up
[[ "$(messages_after "$start" | tail -n 1)" == "B0 0B 6C" ]] || fail "Up: $(messages_after "$start")"
keys key 1 Home
[[ "$(messages_after "$start")" == "E0 00 40" ]] || fail "Home: $(messages_after "$start")"
keys keyup 1 a
end_process "$program_pid" TERM
program_pid=""

# Each key's pitch against a table, the bend read back at the bend range of 18.
check_pitches() { # KEYS(xdotool) PITCHES(table, "-" for silence)
    local key pitch
    read -r -a key_list <<<"$1"
    read -r -a pitch_list <<<"$2"
    for ((i = 0; i < ${#key_list[@]}; ++i)); do
        key="${key_list[$i]}" pitch="${pitch_list[$i]}"
        if [[ $pitch == "-" ]]; then
            keys keydown 0 "$key"
            [[ -z "$(messages_after "$start")" ]] ||
                fail "key $key sounds though the mapping leaves it out: $(messages_after "$start")"
            keys keyup 0 "$key"
            continue
        fi
        keys keydown 3 "$key"
        python3 - "$(messages_after "$start" | tr '\n' ',')" "$pitch" <<'PY' ||
import sys
messages = [m.split() for m in sys.argv[1].split(",") if m]
bend = [m for m in messages if m[0] == "E0"][-1]
on = [m for m in messages if m[0] == "90"][-1]
sounding = int(on[1], 16) + (int(bend[1], 16) + 128 * int(bend[2], 16) - 8192) / 8192 * 18
assert abs(sounding - float(sys.argv[2])) <= 18 / 8192, f"{sounding:.4f} for {sys.argv[2]}"
PY
            fail "key $key: $(messages_after "$start" | tr '\n' ',') (expected pitch $pitch)"
        keys keyup 1 "$key"
    done
}

# 19 equal steps, no mapping: key 72 carries degree 12, 60 + 12 x 12/19.
start_with_keys --tuning "$tunings/19-edo.scl"
check_pitches "a w d semicolon" \
    "$(python3 -c 'print(" ".join(f"{60 + d * 12 / 19:.6f}" for d in (12, 13, 16, 28)))')"
end_process "$program_pid" TERM
program_pid=""

# Just major on the white keys, A at 440 Hz: the black keys sound nothing.
cat >"$work/white.kbm" <<'KBM'
! The white keys only
12
0
127
60
69
440.0
7
0
x
1
x
2
3
x
4
x
5
x
6
KBM
start_with_keys --tuning "$tunings/just-major.scl" --kbm "$work/white.kbm"
check_pitches "a w s d f h j k" "$(python3 -c '
import math
c = 69 + 12 * math.log2((3 / 5))
print(" ".join("-" if r is None else f"{c + 12 + 12 * math.log2(r):.6f}"
               for r in (1, None, 9 / 8, 5 / 4, 4 / 3, 5 / 3, 15 / 8, 2)))')"
end_process "$program_pid" TERM
program_pid=""

# 31 equal steps, the twelve keys as meantone spells them, A at 440 Hz.
cat >"$work/meantone.kbm" <<'KBM'
! 31 equal steps on twelve keys
12
0
127
60
69
440.0
31
0
2
5
8
10
13
15
18
20
23
26
28
KBM
start_with_keys --tuning "$tunings/31-edo.scl" --kbm "$work/meantone.kbm"
check_pitches "a w s e d f t" "$(python3 -c '
print(" ".join(f"{69 + (31 + d - 23) * 12 / 31:.6f}" for d in (0, 2, 5, 8, 10, 13, 15)))')"
end_program_normally
echo "two hands: keys, octaves, pedal, repeats, the pointer's bend, the focus and three tunings"
