/*
 * Saves the take and confirms it in a box, and lets the window close once an unsaved take is saved
 * or discarded.
 */
#include "TakeDialogs.h"

#include "base/SavedFileName.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>

namespace aerolyre {

void TakeDialogs::SaveMidiFile() {
    if (FTake == nullptr) {
        return;
    }
    const std::string name = SavedFileName(".mid");
    // The box comes after the save, so a SaveTake that throws shows no confirmation.
    FTake->SaveTake(name);
    MessageBox::Show(QCoreApplication::translate("TakeDialogs", "MIDI File:  %1  was saved.")
                         .arg(QString::fromStdString(name)));
}

bool TakeDialogs::MayClose() {
    if (FTake == nullptr || !FTake->Unsaved()) {
        return true;
    }
    switch (MessageBox::AskSaveDiscardCancel(QCoreApplication::translate(
        "TakeDialogs", "The take recorded from the Options menu has not been "
                       "saved.\n\nSave it as a MIDI file?"))) {
    case MessageBox::Answer::Save:
        // A save that throws leaves MayClose here, so true is returned only after the file is
        // written.
        SaveMidiFile();
        return true;
    case MessageBox::Answer::Discard:
        FTake->Discard();
        return true;
    case MessageBox::Answer::Cancel:
        break;
    }
    return false;
}

} // namespace aerolyre
