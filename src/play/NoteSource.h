// Who plays a note: a mouse button on the board, a touch point on it, and the keys that choose
// notes. Plain C++: no Qt.
#pragma once

namespace aerolyre {

struct NoteSource {
    enum class Kind { Pointer, Touch };
    Kind kind = Kind::Pointer;
    /// The button (Pointer) or the touch point (Touch).
    int id = 0;

    static NoteSource Pointer(int button) { return {Kind::Pointer, button}; }
    static NoteSource Touch(int point) { return {Kind::Touch, point}; }
    friend bool operator==(const NoteSource&, const NoteSource&) = default;
};

} // namespace aerolyre
