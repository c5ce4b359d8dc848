// The Options button at the right end of the settings row and its menu: note labels, the
// scale (root and mode), the pitch snap's strength and the built-in synth's SoundFont. The
// same choices as the command line; the button only holds them and says when one changes.
#pragma once

#include "base/Loudness.h"
#include "base/Scale.h"

#include <QToolButton>

#include <functional>
#include <string>

class QAction;
class QActionGroup;
class QMenu;

namespace aerolyre {

class OptionsButton : public QToolButton {
    Q_OBJECT
public:
    explicit OptionsButton(QWidget* parent = nullptr);

    /// Shows these choices in the menu; no handler runs.
    void SetLabels(bool labels);
    void SetScale(const Scale& scale);
    /// 0-100; a value that the menu does not offer gets an entry of its own.
    void SetSnapPercent(int percent);
    void SetLoudness(LoudnessTarget target);
    void SetPenPressure(bool penPressure);
    void SetMpe(bool mpe);
    void SetRecording(bool recording);

    bool Labels() const;
    const Scale& CurrentScale() const { return FScale; }
    int SnapPercent() const { return FSnapPercent; }
    LoudnessTarget Loudness() const { return FLoudness; }
    bool PenPressure() const;
    bool Mpe() const;

    /// Runs after the user changes labels, scale, snap, loudness, pen pressure or MPE in the
    /// menu.
    std::function<void()> OnChange;
    /// Runs when the user turns Record on or off.
    std::function<void(bool on)> OnRecordChanged;
    /// Runs when the user asks for "Save MIDI File".
    std::function<void()> OnSaveMidiFile;
    /// Runs with the file the user chose under "SoundFont…".
    std::function<void(const std::string& file)> OnSoundFontChosen;

    /// The menu's entries, for finding them by text: "Note labels", "Scale", "Root", "Snap",
    /// "Loudness", "Pen pressure", "MPE", "Record", "Save MIDI File", "SoundFont…".
    QMenu* Menu() const { return FMenu; }

private:
    void ChooseSoundFont();
    void Changed();
    QAction* SnapAction(int percent);

    QMenu* FMenu;
    QAction* FLabels;
    QAction* FPenPressure = nullptr;
    QAction* FMpe = nullptr;
    QAction* FRecord = nullptr;
    QActionGroup* FRoots;
    QActionGroup* FModes;
    QActionGroup* FSnaps;
    QActionGroup* FLoudnesses;
    QMenu* FSnapMenu;
    Scale FScale;
    int FSnapPercent = 0;
    LoudnessTarget FLoudness = LoudnessTarget::Cc11;
};

} // namespace aerolyre
