#include "ui/SoundNotice.h"

#include "ui/MessageBox.h"
#include "ui/StatusBar.h"

#include <QAccessible>
#include <QCoreApplication>

#include <cstdio>

namespace aerolyre {

void SoundNotice::Show(StatusBar& status, MMRESULT state, const std::string& reason,
                       const std::string& takeFailure) {
    const QString notice = Update(state, reason, takeFailure);
    if (notice != FShown) {
        FShown = notice;
        status.SetSimpleText(notice);
        Announce(status, notice);
    }
}

void SoundNotice::Announce(StatusBar& status, const QString& notice) {
    // The notes played meanwhile do not reach the bar's name: only a new notice is read out.
    if (notice == status.accessibleName()) {
        return;
    }
    status.setAccessibleName(notice);
    if (!notice.isEmpty()) {
        QAccessibleEvent alert(&status, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void SoundNotice::ShowTakeFailure(std::uint64_t failures, const std::string& text,
                                  QWidget* parent) {
    if (failures == FFailuresShown) {
        return;
    }
    FFailuresShown = failures;
    if (!text.empty()) {
        MessageBox::ShowNotice(QString::fromStdString(text), parent);
    }
}

QString SoundNotice::Update(MMRESULT state, const std::string& reason,
                            const std::string& takeFailure) {
    QString notice;
    if (state == MIDIERR_REFUSED) {
        notice = QString::fromStdString(reason); // it sounds: a notice, shown as it stands
    } else if (state != MMSYSERR_NOERROR && state != MIDIERR_NOTREADY && !reason.empty()) {
        QString text = QString::fromStdString(reason);
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
        if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) {
            text[0] = text[0].toLower();
        }
        notice = QCoreApplication::translate("SoundNotice", "No sound: %1").arg(text);
    }
    // The terminal hears it once, for a player who started the program from one.
    if (notice != FPrinted) {
        FPrinted = notice;
        if (!notice.isEmpty()) {
            std::fprintf(stderr, "aerolyre: %s\n", notice.toLocal8Bit().constData());
        }
    }
    // The take's failure went to the terminal when it happened.
    if (!takeFailure.empty()) {
        const QString failure = QString::fromStdString(takeFailure);
        notice = notice.isEmpty() ? failure : failure + QStringLiteral("; ") + notice;
    }
    return notice;
}

} // namespace aerolyre
