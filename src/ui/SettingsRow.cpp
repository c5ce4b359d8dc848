/*
 * Carries settings between a StartOptions and the window's controls: Show and ShowPort write them,
 * Read collects them. The row holds references and no copy of a value, so the controls are the
 * only state. The range box decides the note's bounds through HalfRange, so a new range has to be
 * followed by KeepNoteInBounds, as Show does.
 */
#include "ui/SettingsRow.h"

#include "base/AsciiCase.h"
#include "midi/DeviceNames.h"
#include "ui/SpinEdit.h"
#include "ui/StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace aerolyre {

namespace {

// These setters only store the numbers: text already in the box is neither limited nor reported
// here.
void SetLimits(SpinEdit& box, const SettingLimits& limits) {
    box.setMinimum(limits.lowest);
    box.setMaximum(limits.highest);
    box.setSingleStep(limits.step);
}

} // namespace

SettingsRow::SettingsRow(SpinEdit& note, SpinEdit& voice, SpinEdit& range, SpinEdit& channel,
                         QCheckBox& draw, QComboBox& devices, StatusBar& status)
    : FNote(note), FVoice(voice), FRange(range), FChannel(channel), FDraw(draw), FDevices(devices),
      FStatus(status) {
    SetLimits(FNote, NoteLimits);
    SetLimits(FVoice, VoiceLimits);
    SetLimits(FRange, RangeLimits);
    SetLimits(FChannel, ChannelLimits);
}

void SettingsRow::Show(const StartOptions& options) {
    const std::array<SpinEdit*, 4> boxes{&FNote, &FVoice, &FRange, &FChannel};
    std::array<std::function<void()>, 4> handlers;
    // setValue calls OnChange itself, so blocking Qt signals would not silence the boxes. Each
    // handler is moved out instead, and goes back to the same index once all values are written.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        handlers[i] = std::exchange(boxes[i]->OnChange, nullptr);
    }
    // The range first: the note's bounds depend on it.
    FRange.setValue(options.range);
    FNote.setValue(options.note);
    KeepNoteInBounds();
    FVoice.setValue(options.voice);
    FChannel.setValue(options.channel);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->OnChange = std::move(handlers[i]);
    }
    // The check box reports through Qt signals, so here a blocker does what the exchange does for
    // the boxes.
    const QSignalBlocker quiet(&FDraw);
    FDraw.setChecked(!options.noDraw);
}

bool SettingsRow::ShowPort(const std::string& port) {
    // The device in use stays when it is the one named, though an earlier one holds its name.
    if (EqualsIgnoringAsciiCase(FDevices.currentText().toStdString(), port)) {
        return false;
    }
    std::vector<std::string> names;
    for (int i = 0; i < FDevices.count(); ++i) {
        names.push_back(FDevices.itemText(i).toStdString());
    }
    // An empty port means entry 0 and gives no notice; a name that is not found gives a negative
    // index, which is reported and then raised to 0 below.
    const int found = port.empty() ? 0 : FindDeviceName(names, port);
    if (found < 0) {
        const std::string notice = port + " is not there: playing the built-in synth";
        FStatus.SetSimpleText(QString::fromStdString(notice));
        std::fprintf(stderr, "aerolyre: %s\n", notice.c_str());
    }
    const int before = FDevices.currentIndex();
    FDevices.setCurrentIndex(std::max(found, 0));
    return FDevices.currentIndex() != before;
}

void SettingsRow::Read(StartOptions& options) const {
    options.note = FNote.value();
    options.voice = FVoice.value();
    // Integer division drops an odd unit: 79 is read as 78.
    options.range = FRange.value() / 2 * 2;
    options.channel = FChannel.value();
    options.noDraw = !FDraw.isChecked();
    options.port = FDevices.currentText().toStdString();
}

bool SettingsRow::WithinLimits() const {
    // The note box is not asked, as its bounds move with the range and KeepNoteInBounds looks
    // after them.
    return FChannel.valueWithinLimits() && FVoice.valueWithinLimits() && FRange.valueWithinLimits();
}

int SettingsRow::HalfRange() const {
    return FRange.value() / 2;
}

// The upper bound is applied first and the lower one last, so the lower one wins if a note cannot
// meet both. A wider range narrows the span from both ends, since half of it is taken off the top
// and added at the bottom.
void SettingsRow::KeepNoteInBounds() {
    if (FNote.value() > HighestSpanNote - HalfRange()) {
        FNote.setValue(HighestSpanNote - HalfRange());
    }
    // Also below the box's own minimum, which the lowest ranges' bound would let through.
    const int lowest = HalfRange() + LowestSpanNote;
    // When the note is under the box's minimum but not under lowest, setValue(lowest) still ends
    // at the minimum, because setValue limits what it is given.
    if (FNote.value() < lowest || FNote.value() < FNote.minimum()) {
        FNote.setValue(lowest);
    }
}

} // namespace aerolyre
