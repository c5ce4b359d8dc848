#include "ui/OptionsButton.h"

#include "ui/HandlerBoundary.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>

namespace aerolyre {

namespace {

constexpr int OfferedSnaps[] = {0, 25, 50, 75, 100};

QString SnapText(int percent) {
    return percent == 0 ? QStringLiteral("Off") : QStringLiteral("%1 %").arg(percent);
}

} // namespace

OptionsButton::OptionsButton(QWidget* parent)
    : QToolButton(parent), FMenu(new QMenu(this)),
      FLabels(FMenu->addAction(QStringLiteral("Note labels"))), FRoots(new QActionGroup(this)),
      FModes(new QActionGroup(this)), FSnaps(new QActionGroup(this)),
      FLoudnesses(new QActionGroup(this)), FSnapMenu(nullptr) {
    setText(QStringLiteral("Options"));
    // A popup, not a nested event loop (QMenu::exec, which a button's own menu uses): events
    // go on being handled while the menu is open, as with the device list.
    connect(this, &QToolButton::pressed, this,
            [this] { FMenu->popup(mapToGlobal(rect().bottomLeft())); });
    FLabels->setCheckable(true);
    connect(FLabels, &QAction::triggered, this, [this] { Changed(); });

    QMenu* scale = FMenu->addMenu(QStringLiteral("Scale"));
    QMenu* roots = scale->addMenu(QStringLiteral("Root"));
    for (std::size_t i = 0; i < Scale::RootNames().size(); ++i) {
        QAction* root = roots->addAction(QString::fromStdString(Scale::RootNames()[i]));
        root->setCheckable(true);
        root->setData(static_cast<int>(i));
        FRoots->addAction(root);
    }
    scale->addSeparator();
    for (std::size_t i = 0; i < Scale::ModeNames().size(); ++i) {
        QAction* mode = scale->addAction(QString::fromStdString(Scale::ModeNames()[i]));
        mode->setCheckable(true);
        mode->setData(static_cast<int>(i));
        FModes->addAction(mode);
    }
    connect(FRoots, &QActionGroup::triggered, this, [this](QAction* root) {
        FScale = Scale(root->data().toInt(), FScale.Mode());
        Changed();
    });
    connect(FModes, &QActionGroup::triggered, this, [this](QAction* mode) {
        FScale = Scale(FScale.Root(), mode->data().toInt());
        Changed();
    });

    FSnapMenu = FMenu->addMenu(QStringLiteral("Snap"));
    for (const int percent : OfferedSnaps) {
        (void)SnapAction(percent);
    }
    connect(FSnaps, &QActionGroup::triggered, this, [this](QAction* snap) {
        FSnapPercent = snap->data().toInt();
        Changed();
    });

    QMenu* loudness = FMenu->addMenu(QStringLiteral("Loudness"));
    for (std::size_t i = 0; i < LoudnessTargetNames().size(); ++i) {
        QAction* target = loudness->addAction(QString::fromStdString(LoudnessTargetNames()[i]));
        target->setCheckable(true);
        target->setData(static_cast<int>(i));
        FLoudnesses->addAction(target);
    }
    connect(FLoudnesses, &QActionGroup::triggered, this, [this](QAction* target) {
        FLoudness = static_cast<LoudnessTarget>(target->data().toInt());
        Changed();
    });

    FPenPressure = FMenu->addAction(QStringLiteral("Pen pressure"));
    FPenPressure->setCheckable(true);
    connect(FPenPressure, &QAction::triggered, this, [this] { Changed(); });

    FMpe = FMenu->addAction(QStringLiteral("MPE"));
    FMpe->setCheckable(true);
    connect(FMpe, &QAction::triggered, this, [this] { Changed(); });

    FMenu->addSeparator();
    FRecord = FMenu->addAction(QStringLiteral("Record"));
    FRecord->setCheckable(true);
    connect(FRecord, &QAction::triggered, this, [this](bool on) {
        if (OnRecordChanged) {
            RunHandler([this, on] { OnRecordChanged(on); });
        }
    });
    QAction* saveMidiFile = FMenu->addAction(QStringLiteral("Save MIDI File"));
    connect(saveMidiFile, &QAction::triggered, this, [this] {
        if (OnSaveMidiFile) {
            RunHandler(OnSaveMidiFile);
        }
    });

    FMenu->addSeparator();
    QAction* soundFont = FMenu->addAction(QStringLiteral("SoundFont…"));
    connect(soundFont, &QAction::triggered, this, [this] { ChooseSoundFont(); });

    SetScale(FScale);
    SetSnapPercent(0);
    SetLoudness(FLoudness);
}

QAction* OptionsButton::SnapAction(int percent) {
    for (QAction* action : FSnaps->actions()) {
        if (action->data().toInt() == percent) {
            return action;
        }
    }
    QAction* action = FSnapMenu->addAction(SnapText(percent));
    action->setCheckable(true);
    action->setData(percent);
    FSnaps->addAction(action);
    return action;
}

void OptionsButton::SetLabels(bool labels) {
    FLabels->setChecked(labels);
}

void OptionsButton::SetLoudness(LoudnessTarget target) {
    FLoudness = target;
    FLoudnesses->actions().at(static_cast<int>(target))->setChecked(true);
}

void OptionsButton::SetPenPressure(bool penPressure) {
    FPenPressure->setChecked(penPressure);
}

void OptionsButton::SetMpe(bool mpe) {
    FMpe->setChecked(mpe);
}

void OptionsButton::SetRecording(bool recording) {
    FRecord->setChecked(recording);
}

bool OptionsButton::PenPressure() const {
    return FPenPressure->isChecked();
}

bool OptionsButton::Mpe() const {
    return FMpe->isChecked();
}

bool OptionsButton::Labels() const {
    return FLabels->isChecked();
}

void OptionsButton::SetScale(const Scale& scale) {
    FScale = scale;
    FRoots->actions().at(scale.Root())->setChecked(true);
    FModes->actions().at(scale.Mode())->setChecked(true);
}

void OptionsButton::SetSnapPercent(int percent) {
    FSnapPercent = percent;
    SnapAction(percent)->setChecked(true);
}

void OptionsButton::Changed() {
    if (OnChange) {
        RunHandler(OnChange);
    }
}

void OptionsButton::ChooseSoundFont() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("SoundFont for the built-in synth"), QString(),
        QStringLiteral("SoundFonts (*.sf2 *.sf3);;All files (*)"));
    if (!file.isEmpty() && OnSoundFontChosen) {
        RunHandler([this, &file] { OnSoundFontChosen(file.toStdString()); });
    }
}

} // namespace aerolyre
