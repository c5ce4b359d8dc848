#!/usr/bin/env bash
# Rounding end to end. Under a private X server (Xvfb) and a private JACK server (dummy driver)
# with the counting MIDI peer as the dump, the real program starts with --round 100 on the
# dump's port. A note is held with the X pointer 29 cents sharp of C (board x 504), with a
# vibrato of +-5 pixels (+-18 cents) at about 5 Hz, then held still. The bends read back must
# show: the centre of what was sent in tune after half a second, with at least 80 % of the
# vibrato played; then, with the pointer still, bends without any move (no expression between
# them) ending exactly on C, then nothing until the release. A second note pressed there and
# held still gets a bend every 5 ms or so while its pitch moves most, down to C, then nothing.
# Then with --round 100 --round-initial, a press 29 cents sharp sends C at once.
# Usage: round.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2 python3:python3

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump

board_left=2 board_top=34 x=504
y=$((board_top + 150))

# Starts the program with the options given on the dump's port and waits for its settings.
start_on_dump() {
    local start
    start="$(dump_lines)"
    start_program "$program" --port "${dump_port%%:*}" "$@" || fail "the program did not start ($*)"
    wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((start + 6)) ]]" ||
        fail "the settings did not arrive ($*): $(messages_after "$start" | tr '\n' ',')"
}
note_on_arrived() { messages_after "$played_from" | grep -qx '90 48 7F'; }
note_off_arrived() { messages_after "$played_from" | grep -qx '80 48 00'; }

start_on_dump --round 100
played_from="$(dump_lines)"
xdotool mousemove --window "$window" $((board_left + x)) "$y" mousedown 1
wait_for 10 note_on_arrived || fail "no note-on: $(messages_after "$played_from" | tr '\n' ',')"
# The vibrato: 1.6 s of moves every 10 ms along a sine of 5 pixels, in one xdotool command.
moves=()
offsets=()
for ((i = 0; i < 160; i++)); do
    offset="$(awk -v i="$i" 'BEGIN { printf "%d", 5.5 * sin(2 * 3.14159265 * 5 * i / 100) }')"
    offsets+=("$offset")
    moves+=(mousemove --window "$window" $((board_left + x + offset)) "$y" sleep 0.01)
done
xdotool "${moves[@]}" mousemove --window "$window" $((board_left + x)) "$y"
# Standing still: the rounding settles within a second; then the release.
sleep 2
xdotool mouseup 1
wait_for 10 note_off_arrived || fail "no note-off: $(messages_after "$played_from" | tr '\n' ',')"

# The dump's lines since the press, as "FRAME HEX..." (48000 frames a second).
tail -n "+$((played_from + 1))" "$work/dump.txt" >"$work/note.txt"
python3 - "$work/note.txt" "$x" "${offsets[@]}" <<'EOF' || fail "the rounding did not play as it should"
import sys
lines, x, offsets = sys.argv[1], int(sys.argv[2]), [int(o) for o in sys.argv[3:]]
rate, board, note, half_range = 48000.0, 992, 72, 18

def pitch_of_bend(bend):
    return note + bend / 8192.0 * half_range

def pitch_of_x(px):
    bend = min(max(int(16384.0 / board * px) - 8192, -8192), 8191)
    return pitch_of_bend(bend)

events = []
for line in open(lines):
    frame, _, data = line.partition(":")
    data = data.split()
    if data:
        events.append((int(frame) / rate, [int(b, 16) for b in data]))
start = next(t for t, m in events if m[:2] == [0x90, 0x48])
bends = [(t - start, pitch_of_bend(m[1] + 128 * m[2] - 8192), m) for t, m in events if m[0] == 0xE0]
moves = [t - start for t, m in events if m[0] == 0xB0 and m[1] == 0x0B]
last_move = max(moves)
failed = []

# From half a second on to the last move: the centre (time-weighted) and the extent.
window = [(t, p) for t, p, _ in bends if 0.5 <= t <= last_move]
area = sum(p * (t2 - t1) for (t1, p), (t2, _) in zip(window, window[1:]))
centre = area / (window[-1][0] - window[0][0])
extent = max(p for _, p in window) - min(p for _, p in window)
played = pitch_of_x(x + max(offsets)) - pitch_of_x(x + min(offsets))
print(f"vibrato to {last_move:.2f} s: centre {100 * (centre - note):+.1f} cents, "
      f"{extent / played:.0%} of the {100 * played:.0f} cents played")
if abs(centre - note) > 0.03:
    failed.append(f"the centre lies {100 * (centre - note):+.1f} cents from C")
if extent < 0.8 * played:
    failed.append(f"only {extent / played:.0%} of the vibrato was sent")

# After the last move: bends alone, ending exactly on C, well before the release.
still = [(t, m) for t, _, m in bends if t > last_move]
off = next(t for t, m in events if m[:2] == [0x80, 0x48]) - start
if still:
    print(f"standing still: {len(still)} bends, the last "
          f"{bytes(still[-1][1]).hex(' ').upper()} {off - still[-1][0]:.2f} s before the release")
if not still or still[-1][1] != [0xE0, 0x00, 0x40]:
    failed.append("the pitch did not settle on C")
elif off - still[-1][0] < 0.5:
    failed.append("the bends went on until the release")
for why in failed:
    print("FAIL:", why, file=sys.stderr)
sys.exit(1 if failed else 0)
EOF

# A note pressed there and held still: no moves after the press, the bends every 5 ms or so
# while they change most (the first 150 ms), down to C, and none in the last half second.
played_from="$(dump_lines)"
xdotool mousemove --window "$window" $((board_left + x)) "$y" mousedown 1
sleep 1.5
xdotool mouseup 1
wait_for 10 note_off_arrived || fail "no note-off: $(messages_after "$played_from" | tr '\n' ',')"
tail -n "+$((played_from + 1))" "$work/dump.txt" >"$work/still.txt"
python3 - "$work/still.txt" <<'EOF' || fail "the rounding standing still did not play as it should"
import sys
events = []
for line in open(sys.argv[1]):
    frame, _, data = line.partition(":")
    if data.split():
        events.append((int(frame) / 48000.0, [int(b, 16) for b in data.split()]))
start = next(t for t, m in events if m[:2] == [0x90, 0x48])
off = next(t for t, m in events if m[:2] == [0x80, 0x48])
after = [(t - start, m) for t, m in events if start < t < off]
bends = [(t, m) for t, m in after if m[0] == 0xE0]
first = [t for t, _ in bends if t <= 0.15]
gaps = sorted(t2 - t1 for t1, t2 in zip(first, first[1:]))
print(f"held still: {len(bends)} bends, {len(first)} in the first 150 ms (the median gap "
      f"{1000 * gaps[len(gaps) // 2]:.1f} ms), the last {bytes(bends[-1][1]).hex(' ').upper()} "
      f"at {bends[-1][0]:.2f} s")
failed = []
if len(bends) != len(after):
    failed.append("something other than bends was sent while the pointer stood still")
if len(first) < 15 or gaps[len(gaps) // 2] > 0.008:
    failed.append("the bends did not come every 5 ms or so")
if bends[-1][1] != [0xE0, 0x00, 0x40] or off - start - bends[-1][0] < 0.5:
    failed.append("the bends did not settle on C well before the release")
for why in failed:
    print("FAIL:", why, file=sys.stderr)
sys.exit(1 if failed else 0)
EOF
end_process "$program_pid" TERM
program_pid=""

# --round-initial: the note starts on C.
start_on_dump --round 100 --round-initial
played_from="$(dump_lines)"
xdotool mousemove --window "$window" $((board_left + x)) "$y" mousedown 1
wait_for 10 note_on_arrived || fail "no note-on: $(messages_after "$played_from" | tr '\n' ',')"
xdotool mouseup 1
wait_for 10 note_off_arrived || fail "no note-off: $(messages_after "$played_from" | tr '\n' ',')"
played="$(messages_after "$played_from" | tr '\n' ',')"
[[ $played == "E0 00 40,B0 0B 4F,90 48 7F,80 48 00," ]] ||
    fail "with --round-initial the press sent $played, not C"
echo "--round-initial: the press 29 cents sharp sent C: $played"
