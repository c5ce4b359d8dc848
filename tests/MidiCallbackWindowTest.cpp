// The done notice of long messages: posted to the window named by a handle, handled on the
// GUI thread through the event loop, and ignored for handles of no live window.
#include "devices/MidiCallbackWindow.h"
#include "app/ProcessMessages.h"
#include "devices/SystemMidiOutService.h"
#include "midi/MidiOut.h"
#include "support/OfflineOptions.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;

TEST(MidiCallbackWindow, NoticeIsHandledThroughTheEventLoopOnTheWindowsThread) {
    int done = 0;
    QThread* handledOn = nullptr;
    MidiCallbackWindow window([&] {
        ++done;
        handledOn = QThread::currentThread();
    });
    EXPECT_NE(window.Handle(), 0u);
    EXPECT_TRUE(MidiCallbackWindow::PostDone(window.Handle()));
    EXPECT_EQ(done, 0); // posted, not called
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(handledOn, QCoreApplication::instance()->thread());
}

TEST(MidiCallbackWindow, NoticeFromAnotherThreadArrivesOnTheGuiThread) {
    int done = 0;
    QThread* handledOn = nullptr;
    MidiCallbackWindow window([&] {
        ++done;
        handledOn = QThread::currentThread();
    });
    bool posted = false;
    std::thread poster([&] { posted = MidiCallbackWindow::PostDone(window.Handle()); });
    poster.join();
    EXPECT_TRUE(posted);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(handledOn, QCoreApplication::instance()->thread());
}

TEST(MidiCallbackWindow, HandlesOfNoLiveWindowAreIgnored) {
    int done = 0;
    auto window = std::make_unique<MidiCallbackWindow>([&] { ++done; });
    const std::uintptr_t handle = window->Handle();
    EXPECT_TRUE(MidiCallbackWindow::PostDone(handle)); // pending when the window goes
    window.reset();
    EXPECT_FALSE(MidiCallbackWindow::PostDone(handle));
    EXPECT_FALSE(MidiCallbackWindow::PostDone(0));
    EXPECT_FALSE(MidiCallbackWindow::PostDone(reinterpret_cast<std::uintptr_t>(&done)));
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);

    // A new window never takes an old handle.
    MidiCallbackWindow next([&] { ++done; });
    EXPECT_NE(next.Handle(), handle);
}

// TMidiOut with the system service and the built-in synth: a GM reset returns once the done
// notice has come through the event loop, and LongMsgDone stays true afterwards.
TEST(MidiCallbackWindow, LongMessageHandshakeWithTheBuiltInSynth) {
    SystemMidiOutService service(OfflineSynthOptions());
    TMidiOut midiOut(service, &ProcessMessages);
    int notices = 0;
    MidiCallbackWindow window([&] {
        ++notices;
        midiOut.MMDoneReceived();
    });
    midiOut.CallBackWindowHandle = window.Handle();
    ASSERT_TRUE(midiOut.Open(-1)) << midiOut.ErrMsg;
    const std::uint8_t gmReset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(midiOut.OutSysEx(gmReset, sizeof gmReset));
    EXPECT_EQ(notices, 1);
    midiOut.OutGSReset(0);
    midiOut.OutXGReset(0);
    EXPECT_EQ(notices, 3);
}

// A port opened with a handle of a window that has gone gets no notice: the wait ends with
// TMidiOut's time limit instead of touching a freed window.
TEST(MidiCallbackWindow, ClosedCallbackWindowMeansNoNotice) {
    SystemMidiOutService service(OfflineSynthOptions());
    TMidiOut midiOut(service, &ProcessMessages);
    midiOut.LongMsgTimeout = 200ms;
    {
        MidiCallbackWindow window([&] { midiOut.MMDoneReceived(); });
        midiOut.CallBackWindowHandle = window.Handle();
        ASSERT_TRUE(midiOut.Open(-1)) << midiOut.ErrMsg;
    }
    const std::uint8_t gmReset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_THROW(midiOut.OutSysEx(gmReset, sizeof gmReset), EMidiOut);
}

} // namespace

} // namespace aerolyre
