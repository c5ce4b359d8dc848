// Who plays a note: a mouse button on the board, a touch point on it, a key of the computer's
// keyboard, or a key of a MIDI keyboard. Plain C++: no Qt.
#pragma once

namespace aerolyre {

struct NoteSource {
    enum class Kind { Pointer, Touch, Key, MidiKey };
    Kind kind = Kind::Pointer;
    /// The button (Pointer), the touch point (Touch), the key 0-127 (Key), or the MIDI
    /// keyboard's channel x 128 + key (MidiKey).
    int id = 0;

    static NoteSource Pointer(int button) { return {Kind::Pointer, button}; }
    static NoteSource Touch(int point) { return {Kind::Touch, point}; }
    static NoteSource Key(int key) { return {Kind::Key, key}; }
    /// channel 0-15, key 0-127.
    static NoteSource MidiKey(int channel, int key) { return {Kind::MidiKey, channel * 128 + key}; }

    /// A key chooses the note; the pointer shapes it.
    bool IsKey() const { return kind == Kind::Key || kind == Kind::MidiKey; }
    friend bool operator==(const NoteSource&, const NoteSource&) = default;
};

} // namespace aerolyre
