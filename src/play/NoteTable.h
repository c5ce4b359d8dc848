// The notes being played, one record each, whoever plays them and whatever the channel policy:
// the source that holds the note, the channel it sounds on, the key it was struck on, what it
// played last and how it rounds. Plain C++: no Qt.
#pragma once

#include "play/NoteSource.h"
#include "play/Rounding.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace aerolyre {

/// What a note plays, as sent: the position kept within the board, the bend (-8192..8191),
/// the pitch that the status line names and the loudness (0-127).
struct Played {
    int x = 0;
    int y = 0;
    int bend = 0;
    double pitch = 0;
    int loudness = 0;
};

struct NoteRecord {
    NoteSource source;
    int channel = 0; ///< 0-15
    int key = 0;     ///< the key the note is (or will be) struck on, 0-127
    /// Its note-on has gone out, and no note-off since.
    bool sounding = false;
    /// Its source still holds it: the board's moves and the status line follow it.
    bool held = true;
    /// A key's note: released while the sustain pedal is down, it sounds on until the pedal
    /// goes up.
    bool sustained = false;
    /// A key's note: the pitch the tuning gives the key, and the pointer's horizontal position
    /// from which it shapes the note (empty until the pointer is over the board).
    double keyPitch = 0;
    std::optional<int> shapeFrom;
    /// A key's note: how far the pointer has moved its pitch, in semitones.
    double shaping = 0;
    /// The buttons whose presses struck a note that one channel's notes share (each release
    /// ends one); empty for a note of its own.
    std::set<int> strikers;
    Rounding rounding;
    Played last;
};

class NoteTable {
public:
    /// The notes, the oldest first.
    const std::vector<NoteRecord>& Notes() const { return FNotes; }
    bool Empty() const { return FNotes.empty(); }

    /// The note of source; nullptr when it has none.
    NoteRecord* Find(NoteSource source);
    const NoteRecord* Find(NoteSource source) const;
    /// The note on channel; nullptr when none.
    const NoteRecord* OnChannel(int channel) const;
    /// The oldest note whose note-on has gone out and no note-off since; nullptr when none.
    NoteRecord* Sounding();
    /// Adds note as the newest and returns it; valid until the table changes.
    NoteRecord& Add(NoteRecord note);
    /// Removes the note of source; nothing when it has none.
    void Remove(NoteSource source);
    void Clear() { FNotes.clear(); }

    /// Whether any note matches.
    bool Any(const std::function<bool(const NoteRecord&)>& matches) const;
    /// The newest note, or nullptr.
    const NoteRecord* Newest() const { return FNotes.empty() ? nullptr : &FNotes.back(); }
    NoteRecord* Newest() { return FNotes.empty() ? nullptr : &FNotes.back(); }

    std::vector<NoteRecord>::iterator begin() { return FNotes.begin(); }
    std::vector<NoteRecord>::iterator end() { return FNotes.end(); }

private:
    std::vector<NoteRecord> FNotes;
};

} // namespace aerolyre
