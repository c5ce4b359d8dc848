#include "TakeDialogs.h"

#include "base/SavedFileName.h"
#include "ui/MessageBox.h"

namespace aerolyre {

void TakeDialogs::SaveMidiFile() {
    if (FTake == nullptr) {
        return;
    }
    const std::string name = SavedFileName(".mid");
    FTake->SaveTake(name);
    MessageBox::Show(QStringLiteral("MIDI File:  ") + QString::fromStdString(name) +
                     QStringLiteral("  was saved."));
}

bool TakeDialogs::MayClose() {
    if (FTake == nullptr || !FTake->Unsaved()) {
        return true;
    }
    switch (MessageBox::AskSaveDiscardCancel(
        QStringLiteral("The take recorded from the Options menu has not been saved.\n\n"
                       "Save it as a MIDI file?"))) {
    case MessageBox::Answer::Save:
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
