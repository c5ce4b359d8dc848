// A recording MIDI service that also follows, from the messages it accepts, which notes are
// sounding on each open device, and counts the messages it refuses or finds malformed.
#pragma once

#include "midi/SoundingNotes.h"
#include "support/RecordingMidiOutService.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace aerolyre {

class NoteTrackingMidiOutService : public RecordingMidiOutService {
public:
    /// A note-on with a velocity starts a note on its handle and channel; its note-off (or a
    /// note-on with velocity 0), all-sound-off (CC 120) or all-notes-off (CC 123) on that
    /// channel ends it, and so does a reset or close of the handle.
    struct Note {
        HMIDIOUT handle;
        int channel;
        int note;
    };

    /// Every note still sounding.
    std::vector<Note> Sounding() const;
    /// The notes sounding on handles other than those given.
    std::vector<Note> SoundingExcept(const std::set<HMIDIOUT>& handles) const;
    /// One line per sounding note, "handle 4097 channel 0 note 72".
    static std::string Describe(const std::vector<Note>& notes);

    /// Handles that refused at least one short message while open.
    const std::set<HMIDIOUT>& RefusingHandles() const { return FRefusing; }
    /// Short messages refused by an open handle, in all.
    int Refused() const { return FRefused; }
    /// Short messages sent to a handle that is not open.
    int SentToClosedHandles() const { return FToClosed; }
    /// Accepted short messages that are no MIDI message: a status byte below 80, a data byte
    /// above 7F or anything in bits 24-31.
    const std::vector<std::uint32_t>& Malformed() const { return FMalformed; }

    MMRESULT Close(HMIDIOUT handle) override;
    MMRESULT Reset(HMIDIOUT handle) override;
    MMRESULT ShortMsg(HMIDIOUT handle, std::uint32_t msg) override;

private:
    void Track(HMIDIOUT handle, std::uint32_t msg);

    std::map<HMIDIOUT, SoundingNotes> FSounding;
    std::set<HMIDIOUT> FRefusing;
    int FRefused = 0;
    int FToClosed = 0;
    std::vector<std::uint32_t> FMalformed;
};

} // namespace aerolyre
