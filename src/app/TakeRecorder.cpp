/*
 * Attaches a MidiRecorder to the output tap and takes it off again. Each take starts in
 * RecordInto, which first calls Finish, so at most one runs at a time. While FScratchFile is set,
 * the take's file is a temporary one that Finish removes, so SaveTake has to copy it before then.
 */
#include "app/TakeRecorder.h"

#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace aerolyre {

namespace {

// The recorder reports from its writing thread; the box comes up on the GUI thread.
void ShowFailure(const std::string& file, const std::string& reason) {
    const QString text = QStringLiteral("Cannot record into %1: %2")
                             .arg(QString::fromStdString(file), QString::fromStdString(reason));
    // Without an application object there is no event loop to deliver the queued call.
    if (QCoreApplication::instance() == nullptr) {
        std::fprintf(stderr, "aerolyre: %s\n", text.toLocal8Bit().constData());
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { MessageBox::ShowError(text); },
        Qt::QueuedConnection);
}

} // namespace

TakeRecorder::TakeRecorder(MidiOutService& service) : FTap(service) {}

TakeRecorder::~TakeRecorder() {
    Finish();
}

void TakeRecorder::RecordInto(const std::string& file) {
    Finish();
    FRecorder = std::make_unique<MidiRecorder>(file, &ShowFailure);
    FTap.SetRecorder(FRecorder.get());
}

void TakeRecorder::SetRecording(bool on) {
    if (!on) {
        Finish();
        return;
    }
    if (FRecorder) {
        return;
    }
    const std::string scratch =
        QDir::temp().filePath(QStringLiteral("aerolyre-take-%1.mid").arg(::getpid())).toStdString();
    RecordInto(scratch);
    // Set only after RecordInto, whose call of Finish would remove and clear it. The name comes
    // from the recorder, as it may differ from the one passed in.
    FScratchFile = FRecorder->FileName();
}

void TakeRecorder::SaveTake(const std::string& file) {
    if (!FRecorder) {
        throw std::runtime_error("Nothing is being recorded: turn on Record in the Options menu "
                                 "first");
    }
    if (!FRecorder->Sync()) {
        throw std::runtime_error("Cannot save the take as " + file +
                                 ": the recording could "
                                 "not be written");
    }
    std::error_code error;
    std::filesystem::copy_file(FRecorder->FileName(), file,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        // Taken before the removal of the failed copy, which overwrites error.
        const std::string reason = error.message();
        std::filesystem::remove(file, error);
        throw std::runtime_error("Cannot save the take as " + file + ": " + reason);
    }
}

void TakeRecorder::Finish() {
    // The tap holds a plain pointer to the recorder, so it must let go before the recorder is
    // destroyed.
    FTap.SetRecorder(nullptr);
    if (FRecorder) {
        (void)FRecorder->Finish();
        FRecorder.reset();
    }
    if (!FScratchFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(FScratchFile, ignored);
        FScratchFile.clear();
    }
}

} // namespace aerolyre
