#include "ui/ComputerKeys.h"

#include <Qt>

#include <array>

namespace aerolyre {

namespace {

// A key by its place: its XKB keycode (the Linux evdev code + 8) and its letter on a US layout.
struct Place {
    int scanCode;
    int qtKey;
};

// A W S E D F T G Y H U J K O L P ; from the base C upwards.
constexpr std::array<Place, 17> NoteKeys{{
    {38, Qt::Key_A},
    {25, Qt::Key_W},
    {39, Qt::Key_S},
    {26, Qt::Key_E},
    {40, Qt::Key_D},
    {41, Qt::Key_F},
    {28, Qt::Key_T},
    {42, Qt::Key_G},
    {29, Qt::Key_Y},
    {43, Qt::Key_H},
    {30, Qt::Key_U},
    {44, Qt::Key_J},
    {45, Qt::Key_K},
    {32, Qt::Key_O},
    {46, Qt::Key_L},
    {33, Qt::Key_P},
    {47, Qt::Key_Semicolon},
}};
constexpr Place OctaveDown{52, Qt::Key_Z};
constexpr Place OctaveUp{53, Qt::Key_X};
constexpr Place Pedal{65, Qt::Key_Space};

bool Is(const Place& place, int scanCode, int qtKey) {
    return scanCode != 0 ? scanCode == place.scanCode : qtKey == place.qtKey;
}

constexpr int HighestKey = 127;

// The keys that shape the newest key's note, by Qt's key: they carry no letter.
int GlideDirection(int qtKey) {
    return qtKey == Qt::Key_Left ? -1 : qtKey == Qt::Key_Right ? 1 : 0;
}
int LoudnessSteps(int qtKey) {
    return qtKey == Qt::Key_Up ? 1 : qtKey == Qt::Key_Down ? -1 : 0;
}

} // namespace

ComputerKeys::Action ComputerKeys::Take(bool down, int scanCode, int qtKey, bool autoRepeat,
                                        int note) {
    const bool fine = (qtKey & Qt::ShiftModifier) != 0;
    qtKey &= ~static_cast<int>(Qt::KeyboardModifierMask);
    // Held, Up and Down step on; the arrows along the board and Home act on their first press.
    if (const int steps = LoudnessSteps(qtKey); steps != 0) {
        return {down ? Action::Kind::Loudness : Action::Kind::Taken, steps};
    }
    // Without a code, Qt's key stands for the place (a US layout's letter).
    const int code = scanCode != 0 ? scanCode : -qtKey;
    if (autoRepeat || (down && FDown.count(code) != 0)) {
        const bool ours = FHeld.count(code) != 0 || Is(Pedal, scanCode, qtKey) ||
                          GlideDirection(qtKey) != 0 || qtKey == Qt::Key_Home;
        return {ours ? Action::Kind::Taken : Action::Kind::None, 0};
    }
    if (down) {
        FDown.insert(code);
    } else {
        FDown.erase(code);
    }
    if (Is(Pedal, scanCode, qtKey)) {
        return {down ? Action::Kind::PedalDown : Action::Kind::PedalUp, 0};
    }
    if (const int direction = GlideDirection(qtKey); direction != 0) {
        return {Action::Kind::Glide, down ? direction : 0, fine};
    }
    if (qtKey == Qt::Key_Home) {
        return {down ? Action::Kind::Centre : Action::Kind::Taken, 0};
    }
    if (!down) {
        const auto held = FHeld.find(code);
        if (held == FHeld.end()) {
            return {};
        }
        const int key = held->second;
        FHeld.erase(held);
        return {Action::Kind::NoteUp, key};
    }
    const int base = 12 * (note / 12) + 12 * FOctave;
    if (Is(OctaveDown, scanCode, qtKey)) {
        FOctave -= base - 12 >= 0 ? 1 : 0;
        return {Action::Kind::Taken, 0};
    }
    if (Is(OctaveUp, scanCode, qtKey)) {
        FOctave += base + 12 <= HighestKey ? 1 : 0;
        return {Action::Kind::Taken, 0};
    }
    for (std::size_t i = 0; i < NoteKeys.size(); ++i) {
        const int key = base + static_cast<int>(i);
        if (Is(NoteKeys[i], scanCode, qtKey) && key <= HighestKey && FHeld.count(code) == 0) {
            FHeld[code] = key;
            return {Action::Kind::NoteDown, key};
        }
    }
    return {};
}

ComputerKeys::Played ComputerKeys::Play(Instrument& core, bool down, int scanCode, int qtKey,
                                        bool autoRepeat, int note) {
    const Action action = Take(down, scanCode, qtKey, autoRepeat, note);
    const NoteSource key = NoteSource::Key(action.key);
    switch (action.kind) {
    case Action::Kind::None:
        return {};
    case Action::Kind::Taken:
        break;
    case Action::Kind::NoteDown:
        return {true, core.KeyDown(key, action.key, Velocity)};
    case Action::Kind::NoteUp:
        core.KeyUp(key);
        break;
    case Action::Kind::PedalDown:
    case Action::Kind::PedalUp:
        core.SetPedal(Instrument::Pedal::Computer, action.kind == Action::Kind::PedalDown);
        break;
    case Action::Kind::Glide:
        core.GlideNewestKey(action.key, action.fine);
        break;
    case Action::Kind::Loudness:
        return {true, core.StepNewestKeyLoudness(action.key)};
    case Action::Kind::Centre:
        return {true, core.CentreNewestKey()};
    }
    return {true, std::nullopt};
}

void ComputerKeys::EndAll(Instrument& core) {
    FHeld.clear();
    FDown.clear();
    core.EndKeys(NoteSource::Kind::Key);
}

} // namespace aerolyre
