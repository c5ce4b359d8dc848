#!/usr/bin/env bash
# Nothing lost on the way to a JACK peer while the machine is busy. Under a private X server
# (Xvfb) and a private JACK server (dummy driver, 48 kHz) with the counting MIDI peer as the
# dump, the real program is started and ended many times in a row while two busy loops load
# both cores. Each start takes the dump's port with --port, records what it sends with
# --record, plays notes with the X pointer (press, moves, release) and is ended by SIGTERM;
# the starts take turns: two notes; one note, held at SIGTERM; three MPE notes; three MPE
# notes, the last held at SIGTERM. After each start the dump must hold exactly what the take
# holds (every message the program sent, the notes held at the end closed as the reset closes
# them), then the reset, in order, with nothing extra; and the program must have reported no
# message it could not deliver. A summary ends the run.
# Usage: nothing_lost.sh PROGRAM [STARTS]     (100 starts when not given)
# The JACK server runs as users run it: in its default, asynchronous mode, with real-time
# scheduling and 256 frames a period. Where real-time scheduling is not allowed, it runs
# synchronously (128 frames), as the other scripts do: an asynchronous server without it
# runs on without a client that is late, and what that client's cycle carried is lost in
# JACK itself, which is no fault of the program (docs/performance.md has the figures).
# Environment: NOTHING_LOST_SYNC=1 or 0 and NOTHING_LOST_REALTIME=0 choose the mode.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -ge 1 && $# -le 2 ]] || fail "usage: $0 PROGRAM [STARTS]"
program="$(realpath "$1")"
starts="${2:-100}"
[[ -x "$program" ]] || fail "no program at $program"
[[ $starts =~ ^[1-9][0-9]*$ ]] || fail "STARTS must be a positive number, not '$starts'"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2 /usr/bin/python3:python3 \
    chrt:util-linux
/usr/bin/python3 -c "import mido" 2>/dev/null || fail "mido is missing (Debian package python3-mido)"

# The load: two busy loops, one for each core, ended on exit.
load_pids=()
end_load() {
    local pid
    for pid in "${load_pids[@]}"; do
        end_process "$pid" TERM
    done
}
at_exit end_load

realtime=0
if [[ ${NOTHING_LOST_REALTIME:-1} == 1 ]] && chrt -f 1 true 2>/dev/null; then
    realtime=1
fi
# shellcheck disable=SC2034  # read by start_jack_server
if [[ ${NOTHING_LOST_SYNC:-$((1 - realtime))} == 1 ]]; then
    jack_mode="synchronous, 128 frames"
else
    jack_sync="" jack_period=256
    jack_mode="asynchronous, 256 frames"
fi
if ((realtime)); then
    # shellcheck disable=SC2034  # read by start_jack_server
    jack_scheduling=--realtime
    jack_mode+=", real-time"
else
    jack_mode+=", no real-time scheduling"
fi
start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump
for _ in 1 2; do
    bash -c 'while :; do :; done' &
    load_pids+=($!)
done

# The checks after each start; mido reads the take.
# shellcheck disable=SC2016  # Python, not shell
checker='
import difflib, re, sys
import mido

LINE = re.compile(r"^(\d+):((?: [0-9a-f]{2})+)$")
RESET = [[0xB0 | c, k, 0] for c in range(16) for k in (0x7B, 0x78)]


def show(messages):
    return ",".join(" ".join(f"{b:02X}" for b in m) for m in messages)


def check(take, dump, after, errors, first_frame):
    """Prints: sent arrived missed-cycles xruns lost-in-missed-cycles lost-otherwise last-frame,
    then a line for each gap."""
    sent = [m.bytes() for m in mido.MidiFile(take).tracks[0] if not m.is_meta]
    expected = sent + RESET
    with open(dump, encoding="ascii", errors="replace") as lines:
        got = [(int(m[1]), list(bytes.fromhex(m[2])))
               for m in map(LINE.match, lines.read().splitlines()[int(after):]) if m]
    frames = [f for f, _ in got]
    received = [m for _, m in got]
    # The cycles the dump missed, by the frame of the cycle after them, and the xruns.
    missed, xruns = {}, 0
    low, high = int(first_frame), (frames[-1] if frames else 1 << 62)
    with open(errors, encoding="ascii", errors="replace") as notes:
        for note in notes:
            if m := re.search(r"missed (\d+) cycles before frame (\d+)", note):
                missed[int(m[2])] = int(m[1])
            elif (m := re.search(r"(\d+) xruns near frame (\d+)", note)) and \
                    low <= int(m[2]) <= high:
                xruns += int(m[1])
    during = sum(n for f, n in missed.items() if low <= f <= high)
    gaps, in_missed, otherwise = [], 0, 0
    matcher = difflib.SequenceMatcher(a=[tuple(m) for m in expected],
                                      b=[tuple(m) for m in received], autojunk=False)
    for tag, a0, a1, b0, b1 in matcher.get_opcodes():
        if tag == "equal":
            continue
        # Between the frames of the messages that arrived on either side of the gap.
        before = frames[b0 - 1] if b0 > 0 else low
        # A gap at the end: the cycles of the next 2 s (the dump reports a missed cycle when
        # it runs again).
        after_gap = frames[b1] if b1 < len(frames) else before + 96000
        cycles = sum(n for f, n in missed.items() if before < f <= after_gap)
        where = (f"between frames {before} and {after_gap}, where the dump missed {cycles} cycles"
                 if cycles else f"between frames {before} and {after_gap}, no cycle missed there")
        if a1 > a0:
            if cycles:
                in_missed += a1 - a0
            else:
                otherwise += a1 - a0
            gaps.append(f"lost {show(expected[a0:a1])} (messages {a0 + 1}-{a1} of "
                        f"{len(expected)}) {where}")
        if b1 > b0:
            otherwise += b1 - b0
            gaps.append(f"extra {show(received[b0:b1])} {where}")
        gaps.append(f"  sent around it: {show(expected[max(0, a0 - 3):a1 + 3])}")
    last = frames[-1] if frames else low
    print(f"{len(expected)} {len(received)} {during} {xruns} {in_missed} {otherwise} {last}")
    for gap in gaps:
        print(f"  {gap}")


check(*sys.argv[1:])
'

# The board's client origin.
board_top=34
# Presses at x, moves three times and releases (unless $2 is "hold"); y is $1.
play_note() {
    local y="$1" x=300 step
    xdotool mousemove --window "$window" "$x" $((board_top + y)) mousedown 1
    for step in 1 2 3; do
        sleep 0.03
        xdotool mousemove --window "$window" $((x + step * 70)) $((board_top + y + step * 20))
    done
    sleep 0.03
    [[ ${2:-} == hold ]] || xdotool mouseup 1
}

expected_total=0 received_total=0 missed_total=0 xrun_total=0 failed_starts=0
lost_in_missed=0 lost_otherwise=0
first_frame=0 started_at=$SECONDS
failures="$work/failures.txt"
: >"$failures"
for ((i = 1; i <= starts; i++)); do
    case $((i % 4)) in
    1) options=() notes=2 hold=0 settings=6 ;;
    2) options=() notes=1 hold=1 settings=6 ;;
    3) options=(--mpe) notes=3 hold=0 settings=99 ;;
    0) options=(--mpe) notes=3 hold=1 settings=99 ;;
    esac
    take="$work/take-$i.mid"
    start="$(dump_lines)"
    problems=()
    start_program "$program" --port "${dump_port%%:*}" --record "$take" "${options[@]}" ||
        fail "start $i: the program did not start"
    # Played once the settings arrived; when they never do, played all the same.
    wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((start + settings)) ]]" ||
        problems+=("the settings did not arrive within 10 s")
    for ((n = 1; n <= notes; n++)); do
        if ((hold && n == notes)); then
            play_note $((60 + 60 * n)) hold
        else
            play_note $((60 + 60 * n))
            # The MPE starts without a held note end at once: the release races SIGTERM.
            ((n == notes && ${#options[@]} > 0)) || sleep 0.05
        fi
    done
    kill -TERM "$program_pid"
    wait_for 20 bash -c "! kill -0 $program_pid" || fail "start $i: the program did not end"
    status=0
    wait "$program_pid" || status=$?
    program_pid=""
    ((hold)) && xdotool mouseup 1
    ((status == 0)) || problems+=("the program ended with status $status")
    # The reset ends every start: its last message, all-sound-off on channel 16.
    wait_for 5 bash -c "tail -n 1 '$work/dump.txt' | grep -q ' bf 78 00\$'" ||
        problems+=("the reset did not arrive")
    # The program's own reports: a message it could not deliver, a port gone, and the like.
    complaints="$(grep -E '(JACK|MIDI):' "$work/program.log" || true)"
    [[ -z $complaints ]] || problems+=("the program reported: $complaints")
    result="$(/usr/bin/python3 -c "$checker" "$take" "$work/dump.txt" "$start" \
        "$work/dump.err" "$first_frame")" || fail "start $i: the check failed: $result"
    read -r expected received missed xruns in_missed otherwise last <<<"$(head -n 1 <<<"$result")"
    first_frame=$((last + 1))
    expected_total=$((expected_total + expected))
    received_total=$((received_total + received))
    missed_total=$((missed_total + missed))
    xrun_total=$((xrun_total + xruns))
    lost_in_missed=$((lost_in_missed + in_missed))
    lost_otherwise=$((lost_otherwise + otherwise))
    details="$(tail -n +2 <<<"$result")"
    if [[ -n $details || ${#problems[@]} -gt 0 ]]; then
        failed_starts=$((failed_starts + 1))
        {
            echo "start $i (${options[*]:-single channel}, $notes notes$( ((hold)) && echo ", the last held")):" \
                "$expected messages sent, $received arrived; the dump missed $missed cycles" \
                "and saw $xruns xruns meanwhile"
            ((${#problems[@]} == 0)) || printf '  %s\n' "${problems[@]}"
            [[ -z $details ]] || echo "$details"
        } | tee -a "$failures"
    fi
    ((i % 10 == 0)) && echo "$i starts, $((SECONDS - started_at)) s, $failed_starts with a fault"
done

echo "JACK server: $jack_mode; load: two busy loops"
echo "$starts starts in $((SECONDS - started_at)) s: $expected_total messages sent," \
    "$received_total arrived; $failed_starts starts with a message lost, extra or out of order," \
    "or a fault reported"
echo "the dump missed $missed_total cycles and saw $xrun_total xruns;" \
    "$lost_in_missed messages lost where it missed a cycle (JACK's own: the server ran on" \
    "without it), $lost_otherwise lost, extra or out of order otherwise"
if ((failed_starts > 0)); then
    echo "the faults:"
    cat "$failures"
    fail "$failed_starts of $starts starts lost, added or reordered messages, or reported a fault"
fi
echo "nothing lost: every message of every start arrived, in order, with nothing extra"
