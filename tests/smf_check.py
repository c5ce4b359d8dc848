#!/usr/bin/python3
"""Reads a take written by MidiRecorder with mido, a parser independent of ours, and compares
its messages and times with the listing of what was recorded.

Usage: smf_check.py MIDIOUT_TESTS

MIDIOUT_TESTS is the gtest program; its test RecordingTapTest.TakeForAnIndependentReader
writes take.mid and take.txt (one recorded message a line: microseconds, then its bytes in
decimal; last, "finish" and the microseconds of the finish) into AEROLYRE_SMF_CHECK_DIR.
"""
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


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with tempfile.TemporaryDirectory() as directory:
        # The take is checked even when the gtest's own check failed: both verdicts count.
        producer = subprocess.run(
            [sys.argv[1], "--gtest_filter=RecordingTapTest.TakeForAnIndependentReader"],
            env=dict(os.environ, AEROLYRE_SMF_CHECK_DIR=directory), stdout=subprocess.PIPE,
            text=True, check=False)
        errors, count = check(os.path.join(directory, "take.mid"),
                              os.path.join(directory, "take.txt"))
    if producer.returncode != 0:
        errors.append(f"the producing test failed:\n{producer.stdout}")
    if errors:
        print("\n".join(errors))
        return 1
    print(f"mido read {count} messages, all as recorded within half a tick")
    return 0


if __name__ == "__main__":
    sys.exit(main())
