#!/usr/bin/env bash
# --record end to end. Under a private X server (Xvfb) and a private JACK server (dummy
# driver) with the counting MIDI peer as the dump, the real program plays notes with the X
# pointer onto the dump's port while it records, and mido (an independent reader) reads the
# files it leaves:
#   1. a note, then SIGTERM: take.mid (".mid" added) holds what the dump got, in order, up to
#      the note-off (the reset at close is not recorded), and the times between messages
#      match the dump's frame times within 2 ms in the median, none off by 20 ms but around
#      one stall of a busy machine (with a real-time JACK server);
#   2. SIGTERM while a note is held: the file is valid and the note ends in it;
#   3. SIGKILL after a note ended: the file on disk holds the note;
#   4. recording onto a full disk (an 8 KiB tmpfs): the board plays on while a window says
#      that the take cannot be written, and no temporary file and no file mido cannot read is
#      left; onto a disk full from the start, that window comes up every time;
#   5. fluidsynth's player renders take.mid at the pitch played (note 72, 523.25 Hz, ±3 %);
#   6. Record off and on again in the Options menu: the same file goes on after the gap with
#      the output's state, and holds nothing played while off;
#   7. a --record file that cannot be written (a missing folder, a read-only take, a
#      directory, /proc, a read-only mount) ends the program before any window with status 2
#      and one line, the read-only take untouched.
# Usage: record.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$(realpath "$1")"
[[ -x "$program" ]] || fail "no program at $program"
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2 \
    /usr/bin/python3:python3 fluidsynth:fluidsynth mountpoint:util-linux \
    chrt:util-linux
/usr/bin/python3 -c "import mido" 2>/dev/null || fail "mido is missing (Debian package python3-mido)"
[[ -r $soundfont ]] || fail "no SoundFont at $soundfont (Debian package timgm6mb-soundfont)"

# The full disk's and the read-only mount points, unmounted on exit once the program no longer
# holds them.
full=""
readonly_fs=""
unmount_full() {
    end_process "$program_pid" TERM
    program_pid=""
    local point
    for point in "$full" "$readonly_fs"; do
        if [[ -n $point ]] && mountpoint -q "$point"; then
            umount "$point" || true
        fi
    done
}
at_exit unmount_full

# The checks on the files, each a subcommand; mido reads every file.
# shellcheck disable=SC2016  # Python, not shell
checker='
import math, re, struct, sys, wave
import mido

RATE = 48000
LINE = re.compile(r"^\s*(\d+):((?: [0-9a-f]{2})+)")


def read_take(path):
    """The channel messages as (seconds, bytes), after checking the format."""
    midi = mido.MidiFile(path)
    if (midi.type, midi.ticks_per_beat, len(midi.tracks)) != (0, 960, 1):
        sys.exit(f"{path}: type {midi.type}, {midi.ticks_per_beat} ticks a beat, "
                 f"{len(midi.tracks)} tracks; not format 0 at 960 ticks a beat")
    tick, tempo, events = 0, None, []
    for message in midi.tracks[0]:
        tick += message.time
        if message.type == "set_tempo":
            tempo = message.tempo
        elif not message.is_meta:
            events.append((mido.tick2second(tick, 960, 500000), message.bytes()))
    if tempo != 500000:
        sys.exit(f"{path}: tempo {tempo}, not 500000 (120 BPM)")
    return events


def show(messages):
    return ",".join(" ".join(f"{b:02X}" for b in m) for m in messages)


def read_dump(path, after):
    """The messages the dump got after line `after`, as (frame, bytes)."""
    with open(path, encoding="ascii", errors="replace") as dump:
        lines = dump.read().splitlines()[after:]
    return [(int(m[1]), list(bytes.fromhex(m[2]))) for m in map(LINE.match, lines) if m]


def compare(take, dump, after, times):
    recorded, received = read_take(take), read_dump(dump, int(after))
    ends = [i for i, (_, m) in enumerate(received) if m[0] & 0xF0 == 0x80]
    if not ends:
        sys.exit(f"no note-off in the dump: {show(m for _, m in received)}")
    sent = received[: ends[0] + 1]
    if [m for _, m in recorded] != [m for _, m in sent]:
        sys.exit(f"recorded:  {show(m for _, m in recorded)}\n"
                 f"the dump:  {show(m for _, m in sent)}\n"
                 f"then:      {show(m for _, m in received[ends[0] + 1:])}")
    worst, late, gaps, failures = 0.0, [], [], []
    # Not the gap from the six settings messages at start to the note: the settings, sent
    # while the program connects its JACK port, reached the dump up to some 25 ms after the
    # time they were recorded at.
    for i in [i for i in range(1, len(sent)) if i != 6] if times == "1" else []:
        taken = recorded[i][0] - recorded[i - 1][0]
        heard = (sent[i][0] - sent[i - 1][0]) / RATE
        gaps.append(abs(taken - heard))
        if abs(taken - heard) >= worst:
            worst, where = abs(taken - heard), f"message {i}, {taken * 1e3:.1f} ms after the last"
        if abs(taken - heard) > 0.020:
            late.append((i, f"message {i} ({show([sent[i][1]])}): {taken * 1e3:.2f} ms after "
                            f"the one before in the file, {heard * 1e3:.2f} ms in the dump"))
    # One stall of a busy machine may put the frames of the dump off by more than 20 ms: a
    # server whose cycles came late moves one gap, a message that reached the dump late the
    # two around it. Gaps off in more places than one such stall are a gross error of the take.
    if late and late[-1][0] - late[0][0] > 1:
        failures += [text for _, text in late]
    elif late:
        print("one stall of the clock of the dump, not counted: "
              + "; ".join(text for _, text in late))
    # The time stamps agree within 2 ms: the median difference of the gaps.
    if gaps and sorted(gaps)[len(gaps) // 2] > 0.002:
        failures.append(f"the median difference of the gaps is "
                        f"{sorted(gaps)[len(gaps) // 2] * 1e3:.2f} ms, over 2 ms")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(sent)} messages as the dump got them"
          + (f", times within {worst * 1e3:.2f} ms ({where})" if times == "1" else ""))


def ended(take):
    """The last note-on is followed by its note-off or all-notes-off on its channel."""
    events = [m for _, m in read_take(take)]
    ons = [i for i, m in enumerate(events) if m[0] & 0xF0 == 0x90 and m[2] > 0]
    if not ons:
        sys.exit(f"{take}: no note-on: {show(events)}")
    on = events[ons[-1]]
    channel, key = on[0] & 0x0F, on[1]
    for m in events[ons[-1] + 1:]:
        if (m[0] in (0x80 | channel, 0x90 | channel) and m[1] == key
                and (m[0] & 0xF0 == 0x80 or m[2] == 0)) or m[:2] == [0xB0 | channel, 123]:
            return
    sys.exit(f"{take}: the note {show([on])} does not end: {show(events)}")


def holds(take):
    """A whole note: a note-on and, after it, its note-off."""
    events = [m for _, m in read_take(take)]
    ons = [i for i, m in enumerate(events) if m[0] & 0xF0 == 0x90 and m[2] > 0]
    if not ons or not any(m[0] & 0xF0 == 0x80 and m[1] == events[ons[0]][1]
                          for m in events[ons[0] + 1:]):
        sys.exit(f"{take}: no note-on with its note-off: {show(events)}")


def pitch(path):
    """The fundamental of the loudest stretch, by autocorrelation."""
    with wave.open(path) as audio:
        rate, channels, width = audio.getframerate(), audio.getnchannels(), audio.getsampwidth()
        data = audio.readframes(audio.getnframes())
    if width != 2:
        sys.exit(f"{path}: {width}-byte samples, not 16-bit")
    samples = struct.unpack(f"<{len(data) // 2}h", data)[::channels]
    block = rate // 100
    levels = [max(map(abs, samples[i:i + block]), default=0)
              for i in range(0, len(samples), block)]
    loud = [i for i, level in enumerate(levels) if level > max(levels) * 0.3]
    if not loud or max(levels) < 300:
        sys.exit(f"{path}: silent (peak {max(levels, default=0)})")
    middle = (loud[0] + loud[-1]) // 2 * block
    x = samples[max(0, middle - 4096):middle + 4096]
    lags = range(rate // 1500, rate // 150)
    scores = {}
    for lag in lags:
        a, b = x[:-lag], x[lag:]
        scores[lag] = sum(p * q for p, q in zip(a, b)) / math.sqrt(
            sum(p * p for p in a) * sum(q * q for q in b) or 1)
    best = max(scores.values())
    # The first peak near the best: the period, not a multiple of it.
    lag = next(l for l in lags[1:-1] if scores[l] >= 0.9 * best
               and scores[l] >= scores[l - 1] and scores[l] >= scores[l + 1])
    left, mid, right = scores[lag - 1], scores[lag], scores[lag + 1]
    shift = 0.5 * (left - right) / (left - 2 * mid + right or 1)
    print(f"{rate / (lag + shift):.2f}")


def continued(take, gap):
    """Two notes, the second after a gap of at least `gap` seconds that starts with the
    state of the output: the voice and the bend range with its null."""
    events = read_take(take)
    ons = [i for i, (_, m) in enumerate(events) if m[0] & 0xF0 == 0x90 and m[2] > 0]
    if len(ons) != 2:
        sys.exit(f"{take}: {len(ons)} notes, not 2: {show(m for _, m in events)}")
    state = [i for i, (_, m) in enumerate(events) if m == [0xC0, 0x4F] and i > ons[0]]
    if not state:
        sys.exit(f"{take}: no state after the first note: {show(m for _, m in events)}")
    setup = [m for _, m in events[state[0]:state[0] + 6]]
    want = [[0xC0, 0x4F], [0xB0, 101, 0], [0xB0, 100, 0], [0xB0, 6, 18], [0xB0, 101, 127],
            [0xB0, 100, 127]]
    if setup != want:
        sys.exit(f"{take}: after the gap {show(setup)}, not {show(want)}")
    waited = events[state[0]][0] - events[state[0] - 1][0]
    if waited < float(gap):
        sys.exit(f"{take}: a gap of {waited:.3f} s, not at least {gap} s")
    print(f"{take}: the second note {waited:.2f} s after the first part, after the state")


{"compare": compare, "ended": ended, "holds": holds, "read": read_take,
 "pitch": pitch, "continued": continued}[sys.argv[1]](*sys.argv[2:])
'
check() { /usr/bin/python3 -c "$checker" "$@"; }

# Real-time scheduling keeps the dummy driver's cycles on time under load; without it the
# dump's frame times stray by many milliseconds, and the times are not compared.
compare_times=1
if chrt -f 1 true 2>/dev/null; then
    # shellcheck disable=SC2034  # read by start_jack_server
    jack_scheduling=--realtime
else
    compare_times=0
    echo "no real-time scheduling here: the recorded times are not compared with the dump's"
fi
start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump
# --record takes a name relative to the working directory.
cd "$work"

# The board's client origin, and the position that sounds base note 72 at bend 0.
board_top=34 x=$((2 + 496))
# Where the current program's messages begin in the dump.
start=0
note_on_arrived() { messages_after "$start" | grep -qx '90 48 7F'; }
note_off_arrived() { messages_after "$start" | grep -qx '80 48 00'; }
expressions_arrived() { [[ $(messages_after "$start" | grep -c '^B0 0B ') -ge $1 ]]; }
program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }

# Starts the program recording into $1 and waits for the settings sequence.
start_recording() {
    start="$(dump_lines)"
    start_program "$program" --record "$1" --port "${dump_port%%:*}" ||
        fail "the program did not start"
    wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((start + 6)) ]]" ||
        fail "the settings sequence did not arrive: $(messages_after "$start" | tr '\n' ',')"
}
# Ends the program with signal $1; it must exit by itself within 10 s.
stop_program() {
    kill "-$1" "$program_pid"
    wait_for 10 program_gone || fail "the program did not exit within 10 s of SIG$1"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}
# Presses at board height $1 and moves to each height after it, each step waiting for its
# expression message so that every position reaches the program on its own.
press_and_move() {
    local count=1 y
    xdotool mousemove --window "$window" "$x" $((board_top + $1)) mousedown 1
    wait_for 10 note_on_arrived || fail "no note-on: $(messages_after "$start" | tr '\n' ',')"
    shift
    for y in "$@"; do
        wait_for 10 expressions_arrived "$count" ||
            fail "the board did not answer: $(messages_after "$start" | tr '\n' ',')"
        count=$((count + 1))
        xdotool mousemove --window "$window" "$x" $((board_top + y))
    done
    wait_for 10 expressions_arrived "$count" ||
        fail "the board did not answer: $(messages_after "$start" | tr '\n' ',')"
}
release() {
    xdotool mouseup 1
    wait_for 10 note_off_arrived || fail "no note-off: $(messages_after "$start" | tr '\n' ',')"
}
# Picks the Options menu's entry $1 (7 is "Record").
menu_entry() {
    open_popup 957 18 || fail "the Options menu did not open"
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
}
# The program's visible windows titled Aerolyre other than the main window: its boxes.
boxes() { xdotool search --onlyvisible --name '^Aerolyre$' 2>/dev/null | grep -vx "$window"; }
box_up() { [[ -n "$(boxes)" ]]; }

echo "case 1: a note recorded, then SIGTERM"
start_recording take
press_and_move 150 170 200 240 280 320
release
stop_program TERM
[[ -f take.mid ]] || fail "no take.mid after --record take: $(ls -A)"
check compare take.mid dump.txt "$start" "$compare_times" || fail "take.mid differs from the dump"
messages_after "$start" | tr '\n' ',' | grep -q "80 48 00,${reset_sequence}\$" ||
    fail "the dump does not end with the note-off and the reset at close:" \
        "$(messages_after "$start" | tr '\n' ',')"

echo "case 2: SIGTERM while a note is held"
start_recording held.mid
press_and_move 150 200
stop_program TERM
xdotool mouseup 1
check ended held.mid || fail "the held note does not end in held.mid"
echo "the held note ends in held.mid"

echo "case 3: SIGKILL after a note ended"
start_recording killed.mid
press_and_move 150 200
release
# The file is written when a note ends: wait for it, then kill with no chance to write more.
wait_for 10 check holds killed.mid || fail "killed.mid does not hold the note before SIGKILL"
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
check holds killed.mid || fail "killed.mid does not hold the note after SIGKILL"
echo "killed.mid holds the note after SIGKILL"

echo "case 4: recording onto a full disk"
mkdir full
if mount -t tmpfs -o size=8k tmpfs full 2>mount.err; then
    full="$work/full"
    start_recording "$full/take"
    # One note of many moves, more than the disk holds, written when the note ends.
    moves=()
    for ((i = 0; i < 700; i++)); do
        moves+=(mousemove --window "$window" "$x" $((board_top + 100)) sleep 0.01
            mousemove --window "$window" "$x" $((board_top + 300)) sleep 0.01)
    done
    press_and_move 150
    xdotool "${moves[@]}"
    release
    size="$(messages_after "$start" | awk '{ total += NF + 1 } END { print total }')"
    ((size > 8192)) || fail "only about $size bytes were played: the disk did not fill"
    # Still playing after the failed write, while the window that says so is up.
    ! program_gone || fail "the program ended after the failed write: $(cat program.log)"
    wait_for 10 box_up || fail "no window says that the take cannot be written"
    start="$(dump_lines)"
    press_and_move 150 200
    release
    box_up || fail "the window that says the take cannot be written went away by itself"
    stop_program TERM
    leftover="$(find "$full" -mindepth 1 ! -name take.mid)"
    [[ -z $leftover ]] || fail "left on the full disk: $leftover"
    if [[ -e $full/take.mid ]]; then
        check read "$full/take.mid" >/dev/null || fail "a corrupt take.mid on the full disk"
    fi
    echo "about $size bytes played onto 8 KiB: no temporary file; left: $(find "$full" -mindepth 1)"

    # Full before the take starts: the failure comes before the window, and is shown in it.
    rm -f "$full/take.mid"
    dd if=/dev/zero of="$full/filler" bs=1k count=64 2>/dev/null || true
    start_recording "$full/take"
    wait_for 10 box_up || fail "no window says that the take cannot be written: $(cat program.log)"
    grep -q "^aerolyre: Cannot record into $full/take.mid: No space left on device\$" program.log ||
        fail "stderr does not say why: $(cat program.log)"
    stop_program TERM
    echo "a disk full from the start: the window says so"
    umount "$full"
    full=""
else
    echo "SKIPPED case 4: cannot mount a tmpfs here: $(cat mount.err)"
fi

echo "case 5: take.mid rendered by fluidsynth"
fluidsynth -ni -q -F take.wav -r 48000 "$soundfont" take.mid >fluidsynth.log 2>&1 ||
    fail "fluidsynth did not render take.mid: $(cat fluidsynth.log)"
frequency="$(check pitch take.wav)" || fail "no pitch in take.wav"
awk -v f="$frequency" 'BEGIN { exit !(f > 523.25 * 0.97 && f < 523.25 * 1.03) }' ||
    fail "take.mid sounds at $frequency Hz, not 523.25 Hz (note 72) within 3 %"
echo "take.mid sounds at $frequency Hz"

echo "case 6: Record off and on again continues the take"
start_recording continued.mid
press_and_move 150 200
release
menu_entry 7 # off
start="$(dump_lines)"
press_and_move 300
release
sleep 1
menu_entry 7 # on
start="$(dump_lines)"
press_and_move 150
release
stop_program TERM
check continued continued.mid 1 || fail "continued.mid does not go on after Record off and on"

echo "case 7: --record files that cannot be written"
echo keep >readonly.mid
chmod 444 readonly.mid
bad_values=(missing/take readonly.mid "$work" "$work/" /proc/take)
mkdir readonly-fs
if mount -t tmpfs -o ro,size=8k tmpfs readonly-fs 2>mount.err; then
    readonly_fs="$work/readonly-fs"
    bad_values+=(readonly-fs/take)
else
    echo "SKIPPED a read-only mount: cannot mount a tmpfs here: $(cat mount.err)"
fi
for value in "${bad_values[@]}"; do
    status=0
    env -u DISPLAY "${program_env[@]}" "$program" --record "$value" >bad.out 2>bad.err || status=$?
    [[ $status -eq 2 && ! -s bad.out && $(wc -l <bad.err) -eq 1 ]] ||
        fail "--record $value: status $status, stdout '$(cat bad.out)', stderr '$(cat bad.err)'"
    grep -q '^aerolyre: --record takes a file that can be written; cannot write ' bad.err ||
        fail "--record $value: $(cat bad.err)"
done
[[ $(cat readonly.mid) == keep ]] || fail "the read-only take was changed"
[[ ! -e missing ]] || fail "a folder was made for --record missing/take"
if [[ -n $readonly_fs ]]; then
    umount "$readonly_fs"
    readonly_fs=""
fi
echo "each bad --record value: one line, status 2, before any window"
