// The note table under random play: presses, moves and releases of three buttons, touches,
// computer keys and a MIDI keyboard's notes (struck again while down, ended when never down),
// both pedals, the pointer shaping the newest key, rounding ticks, settings changes and
// switches between one channel and an MPE zone, with and without a fixed bend range. In MPE every
// note-off ends a note that was struck (with one channel the buttons share the board's note, struck
// by each press and ended by each release, as the window was specified); once every source has let
// go no note is left sounding.
#include "midi/MidiVocabulary.h"
#include "midi/SoundingNotes.h"
#include "play/Instrument.h"
#include "support/RecordingMidiOutService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace aerolyre {

namespace {

// The notes sounding on the output, as its bytes say: a note-on starts a key, a note-off ends
// it (however often it was struck, as the built-in synth and the system service take it).
class NoteCount {
public:
    /// Takes the messages sent; a note-off of a note not sounding fails the test unless
    /// unmatchedAllowed.
    void Take(const std::vector<std::string>& sent, bool unmatchedAllowed, const std::string& at) {
        for (const std::string& hex : sent) {
            const auto view = midi::ShortMessageView::FromPacked(Packed(hex));
            if (view.EndsNote() && view.IsChannelMessage() &&
                !FSounding.IsSounding(view.Channel(), view.data1)) {
                EXPECT_TRUE(unmatchedAllowed) << "a note-off of no note: " << hex << at;
            }
            FSounding.Track(view);
        }
    }
    bool Silent() const { return FSounding.Empty(); }
    /// The notes sounding, as "channel:key".
    std::string Sounding() const {
        std::string notes;
        for (const SoundingNotes::Note& note : FSounding.Notes()) {
            notes += " " + std::to_string(note.channel) + ":" + std::to_string(note.note);
        }
        return notes;
    }

private:
    static std::uint32_t Packed(const std::string& hex) {
        return static_cast<std::uint32_t>(std::stoul(hex.substr(0, 2), nullptr, 16) |
                                          std::stoul(hex.substr(3, 2), nullptr, 16) << 8 |
                                          std::stoul(hex.substr(6, 2), nullptr, 16) << 16);
    }
    SoundingNotes FSounding;
};

TEST(InstrumentRandom, EveryNoteOffEndsANoteAndNoNoteIsLeftOn) {
    constexpr BoardSize Board{992, 398};
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&random](int n) { return static_cast<int>(random() % unsigned(n)); };
        RecordingMidiOutService service;
        TMidiOut midi(service);
        ASSERT_TRUE(midi.Open(-1));
        std::chrono::steady_clock::time_point now{};
        PlayOptions options;
        options.bendRange = std::vector<int>{0, 2, 12}[static_cast<std::size_t>(below(3))];
        options.roundMs = below(2) * 100;
        Instrument core(midi, options, [&now] { return now; });
        PlaySettings settings{0, 72, 18, 79};
        core.ApplySettings(settings);
        NoteCount notes;
        std::set<int> buttons;
        std::set<int> touches;
        std::set<int> keys;
        std::set<std::pair<int, int>> midiKeys;
        bool fmouse = false;
        std::string trace;
        const auto take = [&] {
            const bool unmatchedAllowed = !core.Mpe();
            notes.Take(service.AllHex(), unmatchedAllowed,
                       "\nseed " + std::to_string(seed) + trace);
            service.ClearRecords();
        };
        const auto position = [&] {
            return BoardPoint{below(Board.width + 40) - 20, below(Board.height + 40) - 20, {}};
        };
        const auto release = [&](int button) {
            core.Release(NoteSource::Pointer(button));
            buttons.erase(button);
            fmouse = core.PointerNotesHeld();
            take();
        };
        take();
        for (int step = 0; step < 600; ++step) {
            const int action = below(100);
            trace += " " + std::to_string(action);
            if (action < 20) {
                const int button = 1 + below(3);
                if (buttons.count(button) != 0) {
                    release(button);
                    continue;
                }
                // Only presses that strike a note: one at the left edge strikes none, and its
                // release ends the base note as it was specified.
                const BoardPoint at{1 + below(Board.width), below(Board.height), {}};
                buttons.insert(button);
                fmouse = true;
                core.Start(NoteSource::Pointer(button));
                (void)core.Move(NoteSource::Pointer(button), at, Board);
                core.NoteOn(NoteSource::Pointer(button));
            } else if (action < 45) {
                if (fmouse) {
                    const BoardPoint at = position();
                    for (const NoteSource& pointer : core.MovingPointers()) {
                        (void)core.Move(pointer, at, Board);
                    }
                }
            } else if (action < 60 && !buttons.empty()) {
                release(*buttons.begin());
                continue;
            } else if (action < 72 && core.Mpe()) {
                const int point = below(4);
                if (touches.erase(point) != 0) {
                    core.Release(NoteSource::Touch(point));
                } else {
                    touches.insert(point);
                    core.Start(NoteSource::Touch(point));
                    (void)core.Move(NoteSource::Touch(point), {1 + below(Board.width), 100, {}},
                                    Board);
                    core.NoteOn(NoteSource::Touch(point));
                }
            } else if (action < 76) {
                const int key = 60 + below(12);
                if (keys.erase(key) != 0) {
                    core.KeyUp(NoteSource::Key(key));
                } else {
                    keys.insert(key);
                    (void)core.KeyDown(NoteSource::Key(key), key, 100);
                }
            } else if (action < 80) {
                // A MIDI keyboard: notes on any channel, struck again while down, and note-offs
                // of keys never down; its pedal.
                const int channel = below(3);
                const int key = 60 + below(8);
                const int kind = below(6);
                if (kind == 0) {
                    const std::uint8_t pedal[3] = {static_cast<std::uint8_t>(0xB0 + channel), 64,
                                                   static_cast<std::uint8_t>(below(2) * 127)};
                    core.MidiIn(pedal);
                } else {
                    const bool on = kind < 4;
                    const std::uint8_t note[3] = {
                        static_cast<std::uint8_t>((on ? 0x90 : 0x80) + channel),
                        static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(on ? 90 : 0)};
                    core.MidiIn(note);
                    if (on) {
                        midiKeys.insert({channel, key});
                    } else {
                        midiKeys.erase({channel, key});
                    }
                }
            } else if (action < 83) {
                core.SetPedal(Instrument::Pedal::Computer, below(2) == 0);
            } else if (action < 85) {
                core.PointerOver(position(), Board);
                if (!fmouse) {
                    (void)core.ShapeNewestKey();
                }
            } else if (action < 86) {
                core.EndKeys(NoteSource::Kind::Key);
                keys.clear();
            } else if (action < 88) {
                for (int tick = below(40); tick > 0 && core.TickWanted(); --tick) {
                    now += std::chrono::milliseconds(5);
                    (void)core.Tick();
                }
            } else if (action < 94) {
                settings = {below(16), 40 + below(40), 3 + below(34), below(128)};
                core.ApplySettings(settings);
                touches.clear(); // the settings ended them; their releases find no note
                fmouse = false;
            } else {
                options.mpe = !options.mpe;
                core.SetOptions(options);
                core.ApplySettings(settings);
                touches.clear();
                fmouse = false;
            }
            take();
        }
        while (!buttons.empty()) {
            release(*buttons.begin());
        }
        for (const int point : touches) {
            core.Release(NoteSource::Touch(point));
        }
        for (const int key : keys) {
            core.KeyUp(NoteSource::Key(key));
        }
        for (const auto& [channel, key] : midiKeys) {
            core.KeyUp(NoteSource::MidiKey(channel, key));
        }
        core.SetPedal(Instrument::Pedal::Computer, false);
        core.SetPedal(Instrument::Pedal::Midi, false);
        take();
        EXPECT_TRUE(notes.Silent()) << "seed " << seed << ", sounding" << notes.Sounding();
        EXPECT_FALSE(core.NotesHeld()) << "seed " << seed;
    }
}

} // namespace

} // namespace aerolyre
