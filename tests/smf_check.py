#!/usr/bin/python3
"""Reads takes written by MidiRecorder with mido, a parser independent of ours, and compares
their messages and times with the listings of what was recorded; the takes that SIGKILL left
are also played by fluidsynth, which must load them without an error.

Usage: smf_check.py MIDIOUT_TESTS

MIDIOUT_TESTS is the gtest program. Its tests write into AEROLYRE_SMF_CHECK_DIR:
- RecordingTapTest.TakeForAnIndependentReader: take.mid and take.txt (one recorded message a
  line: microseconds, then its bytes in decimal; last, "finish" and the microseconds of the
  finish);
- MidiRecorderTest.SigkillAtRandomMomentsLeavesATakeWithEveryWrittenNote: kill-N.mid, what a
  recorder killed at a random moment left, and kill-N.txt ("acked" and the number of messages
  whose write had completed, then each message played as in take.txt).
"""
import glob
import os
import subprocess
import sys
import tempfile

import mido

TICKS_PER_BEAT = 960
TEMPO = 500000
HALF_TICK = TEMPO / TICKS_PER_BEAT / 2 / 1e6  # seconds


def read_listing(path):
    recorded, finish = [], None
    with open(path, encoding="ascii") as listing:
        for line in listing:
            fields = line.split()
            if fields[0] == "finish":
                finish = int(fields[1]) / 1e6
            else:
                recorded.append((int(fields[0]) / 1e6, [int(b) for b in fields[1:]]))
    if finish is None or not recorded:
        raise SystemExit(f"{path}: no finish or no messages")
    return recorded, finish


def check(take, listing):
    recorded, finish = read_listing(listing)
    midi = mido.MidiFile(take)
    errors = []
    if (midi.type, midi.ticks_per_beat, len(midi.tracks)) != (0, TICKS_PER_BEAT, 1):
        errors.append(f"type {midi.type}, {midi.ticks_per_beat} ticks a beat, "
                      f"{len(midi.tracks)} tracks")
    tick, events, metas = 0, [], []
    for message in midi.tracks[0]:
        tick += message.time
        seconds = mido.tick2second(tick, TICKS_PER_BEAT, TEMPO)
        (metas if message.is_meta else events).append((seconds, message))
    if [m.type for _, m in metas] != ["set_tempo", "end_of_track"] or metas[0][0] != 0 \
            or metas[0][1].tempo != TEMPO:
        errors.append(f"meta events {metas}: want the tempo {TEMPO} at 0 and the end")
    elif abs(metas[1][0] - finish) > HALF_TICK:
        errors.append(f"end of track at {metas[1][0]:.6f} s, finish at {finish:.6f} s")

    sounding = set()

    def track(message):
        if message.type == "note_on" and message.velocity > 0:
            sounding.add((message.channel, message.note))
        elif message.type in ("note_off", "note_on"):
            sounding.discard((message.channel, message.note))

    for index, (seconds, message) in enumerate(events):
        if index < len(recorded):
            want_seconds, want_bytes = recorded[index]
        else:  # closing a note still sounding at the finish
            want_seconds, want_bytes = finish, None
            if message.type not in ("note_off", "note_on") or \
                    (message.type == "note_on" and message.velocity > 0) or \
                    (message.channel, message.note) not in sounding:
                errors.append(f"message {index}: {message} after the take ends no note")
        if want_bytes is not None and message.bytes() != want_bytes:
            errors.append(f"message {index}: {message.bytes()}, recorded {want_bytes}")
        if abs(seconds - want_seconds) > HALF_TICK:
            errors.append(f"message {index}: at {seconds:.6f} s, recorded at "
                          f"{want_seconds:.6f} s")
        track(message)
    if len(events) < len(recorded):
        errors.append(f"{len(events)} messages in the file, {len(recorded)} recorded")
    if sounding:
        errors.append(f"notes left sounding: {sorted(sounding)}")
    return errors, len(events)


def read_crash_listing(path):
    acked, played = None, []
    with open(path, encoding="ascii") as listing:
        for line in listing:
            fields = line.split()
            if fields[0] == "acked":
                acked = int(fields[1])
            else:
                played.append((int(fields[0]) / 1e6, [int(b) for b in fields[1:]]))
    if acked is None or not played:
        raise SystemExit(f"{path}: no acked count or no messages")
    return acked, played


def ends_note(message):
    return message.type == "note_off" or (message.type == "note_on" and message.velocity == 0)


def check_crash(take, listing):
    """What a crash left: the start of what was played, at least the acked messages, then
    with an end of track the note-offs of the notes sounding there, at its last message;
    without one (killed amid a write), nothing more."""
    acked, played = read_crash_listing(listing)
    try:
        midi = mido.MidiFile(take)
    except Exception as error:  # any failure to read is the finding
        return [f"{take}: mido cannot read it: {error!r}"]
    errors = []
    if (midi.type, midi.ticks_per_beat, len(midi.tracks)) != (0, TICKS_PER_BEAT, 1):
        errors.append(f"{take}: type {midi.type}, {midi.ticks_per_beat} ticks a beat, "
                      f"{len(midi.tracks)} tracks")
    tick, events, metas = 0, [], []
    for message in midi.tracks[0]:
        tick += message.time
        seconds = mido.tick2second(tick, TICKS_PER_BEAT, TEMPO)
        (metas if message.is_meta else events).append((seconds, message))
    types = [m.type for _, m in metas]
    if types not in (["set_tempo"], ["set_tempo", "end_of_track"]) or metas[0][0] != 0:
        errors.append(f"{take}: meta events {metas}: want the tempo at 0, then at most the end")
    if metas and metas[-1][1].type == "end_of_track" and events[-1:] and \
            metas[-1][0] < events[-1][0]:
        errors.append(f"{take}: the end of track comes before the last message")
    count = 0
    while count < min(len(events), len(played)) and \
            events[count][1].bytes() == played[count][1] and \
            abs(events[count][0] - played[count][0]) <= HALF_TICK:
        count += 1
    if count < acked:
        errors.append(f"{take}: {count} messages as played, {acked} were written before the kill")
    sounding = set()
    for _, message_bytes in played[:count]:
        key = (message_bytes[0] & 0x0F, message_bytes[1])
        if message_bytes[0] & 0xF0 == 0x90:
            sounding.add(key)
        elif message_bytes[0] & 0xF0 == 0x80:
            sounding.discard(key)
    last = played[count - 1][0] if count else 0
    rest = events[count:]
    if types[-1:] == ["end_of_track"]:
        closed = {(m.channel, m.note) for _, m in rest if ends_note(m)}
        if len(rest) != len(sounding) or closed != sounding or \
                any(abs(seconds - last) > HALF_TICK for seconds, _ in rest):
            errors.append(f"{take}: after {count} messages as played, {rest}; want the ends of "
                          f"{sorted(sounding)} at {last:.6f} s")
    elif rest:
        errors.append(f"{take}: without an end of track, {rest} after {count} messages as played")
    return errors


SOUNDFONTS = ["/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
              "/usr/share/sounds/sf2/default-GM.sf2"]


def fluidsynth_errors(take, directory):
    """fluidsynth's player loads the take and renders it; its errors, if any."""
    soundfont = next((f for f in SOUNDFONTS if os.path.exists(f)), None)
    if soundfont is None:
        return [f"no SoundFont in {SOUNDFONTS} for fluidsynth"]
    try:
        run = subprocess.run(["fluidsynth", "-ni", "-v", "-F", os.path.join(directory, "out.wav"),
                              "-r", "48000", soundfont, take], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, check=False, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        return [f"{take}: fluidsynth did not run: {error}"]
    lines = run.stdout.splitlines()
    failed = [line for line in lines if line.startswith("fluidsynth: error")]
    if run.returncode != 0 or failed or not any("Duration=" in line for line in lines):
        return [f"{take}: fluidsynth (status {run.returncode}) did not play it: "
                + "; ".join(failed or lines[-3:])]
    return []


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with tempfile.TemporaryDirectory() as directory:
        # The take is checked even when the gtest's own check failed: both verdicts count.
        producer = subprocess.run(
            [sys.argv[1], "--gtest_filter=RecordingTapTest.TakeForAnIndependentReader:"
             "MidiRecorderTest.SigkillAtRandomMomentsLeavesATakeWithEveryWrittenNote"],
            env=dict(os.environ, AEROLYRE_SMF_CHECK_DIR=directory), stdout=subprocess.PIPE,
            text=True, check=False)
        errors, count = check(os.path.join(directory, "take.mid"),
                              os.path.join(directory, "take.txt"))
        crashes = sorted(glob.glob(os.path.join(directory, "kill-*.mid")))
        if not crashes:
            errors.append("no take left by a kill")
        for take in crashes:
            errors += check_crash(take, take[:-len(".mid")] + ".txt")
            errors += fluidsynth_errors(take, directory)
    if producer.returncode != 0:
        errors.append(f"the producing test failed:\n{producer.stdout}")
    if errors:
        print("\n".join(errors))
        return 1
    print(f"mido read {count} messages, all as recorded within half a tick, and {len(crashes)} "
          "takes left by SIGKILL, each with every message written before it; fluidsynth "
          "played them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
