// The instrument core played as the window plays it, on the recording service: the board is
// 992 x 398 pixels, the base note 72 and the range 18 each way, voice 80, as the window starts;
// a press plays as the window's press does (start, the move steps, note-on). The clock stands
// still unless a test moves it.
#pragma once

#include "play/Instrument.h"
#include "support/RecordingMidiOutService.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace aerolyre {

using Strings = std::vector<std::string>;

constexpr BoardSize Board{992, 398};

class Player {
public:
    explicit Player(PlayOptions options = {})
        : FInstrument(FMidi, std::move(options), [this] { return FNow; }) {
        FMidi.Open(-1);
        Settings({0, 72, 18});
        (void)Sent();
    }

    // The settings as the window sends them, with voice 80 (program 79).
    void Settings(PlaySettings settings) {
        settings.program = 79;
        FInstrument.ApplySettings(settings);
    }
    void Press(NoteSource g, int x, int y, std::optional<double> pressure = {}) {
        if (x > 0) {
            FInstrument.Start(g);
            (void)FInstrument.Move(g, {x, y, pressure}, Board);
            FInstrument.NoteOn(g);
        }
    }
    void Move(NoteSource g, int x, int y) { (void)FInstrument.Move(g, {x, y, {}}, Board); }
    /// The pitch that the status line names for a move.
    double MovedPitch(NoteSource g, int x, int y) {
        return FInstrument.Move(g, {x, y, {}}, Board).value_or(Played{}).pitch;
    }
    void Release(NoteSource g) { FInstrument.Release(g); }
    /// A computer key goes down, at the computer keys' velocity, or up.
    void KeyDown(int key) { (void)FInstrument.KeyDown(NoteSource::Key(key), key, 100); }
    void KeyUp(int key) { FInstrument.KeyUp(NoteSource::Key(key)); }
    /// The pointer comes to x, y over the board (without a button) and shapes the newest key's
    /// note; the pitch it then plays.
    std::optional<double> PointTo(int x, int y) {
        FInstrument.PointerOver(BoardPoint{x, y, {}}, Board);
        const std::optional<Played> played = FInstrument.ShapeNewestKey();
        return played ? std::optional(played->pitch) : std::nullopt;
    }
    /// A MIDI keyboard's message, as "90 3C 64".
    void Midi(const std::string& hex) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t at = 0; at + 1 < hex.size(); at += 3) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
        }
        FInstrument.MidiIn(bytes);
    }
    /// Lets ms pass as the window does while a note rounds: a tick every 5 ms while wanted.
    /// The newest note's pitch after each tick that sent its bend.
    std::vector<double> Wait(int ms) {
        std::vector<double> newest;
        for (int waited = 0; waited < ms; waited += 5) {
            FNow += std::chrono::milliseconds(5);
            if (FInstrument.TickWanted()) {
                if (const std::optional<Played> played = FInstrument.Tick()) {
                    newest.push_back(played->pitch);
                }
            }
        }
        return newest;
    }

    /// What was sent since the last call, as "E0 00 40".
    Strings Sent() {
        Strings sent = FService.AllHex();
        FService.ClearRecords();
        return sent;
    }

    RecordingMidiOutService FService;
    TMidiOut FMidi{FService};
    std::chrono::steady_clock::time_point FNow{};
    Instrument FInstrument;
};

} // namespace aerolyre
