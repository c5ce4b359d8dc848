// TMidiOut's system-exclusive side: the resets, the done handshake and every way out.
#include "midi/MidiOut.h"
#include "support/RecordingMidiOutService.h"

#include <gtest/gtest.h>

#include <climits>

namespace aerolyre {

namespace {

using Bytes = std::vector<std::uint8_t>;
// Any value but 0 would do, since 0 means that no callback window is set.
constexpr std::uintptr_t Window = 0x5150;

// The using-declarations make the port handles and the done flag public here, so tests can look up
// a port's device and watch the flag during a wait. The constructors are inherited unchanged.
class TestMidiOut : public TMidiOut {
public:
    using TMidiOut::hMIDIOUT2;
    using TMidiOut::LongMsgDone;
    using TMidiOut::TMidiOut;
};

// The done notice is "posted" by the service and handled when the GUI thread processes its
// pending events, as a window's message would be.
class LongMsgTest : public ::testing::Test {
protected:
    // The service's callback only notes that a notice is due. Calling MMDoneReceived from it would
    // finish the message before any wait began. The window is set here because it has to be in
    // place before a test opens a port.
    LongMsgTest() {
        svc.DeviceNames = {"Synth A", "Port B"};
        svc.OnLongMsgDone = [this](std::uintptr_t window) {
            EXPECT_EQ(window, Window);
            posted = true;
        };
        out.CallBackWindowHandle = Window;
    }

    // Passed to the TMidiOut as its way to process pending events, so it runs once per round of a
    // wait. The hook comes before the notice is handled and thus still sees the message as
    // unfinished.
    void ProcessMessages() {
        ++rounds;
        if (inWait) {
            inWait();
        }
        if (posted) {
            // Cleared first, so one notice is handled once.
            posted = false;
            out.MMDoneReceived();
        }
    }

    // Finds the device's record through the port's handle, so the port must have been opened; at()
    // throws for a handle the service does not know.
    const std::vector<Bytes>& LongMsgs(int port) {
        return svc.Devices.at(out.hMIDIOUT2[port]).longMsgs;
    }

    // Declared ahead of the TMidiOut, which is built on it and is destroyed first. The members
    // that ProcessMessages uses also outlive it for that reason.
    RecordingMidiOutService svc;
    bool posted = false;
    int rounds = 0;
    // Run in each round of a wait when set; a test uses it to look at or call the object in
    // mid-send.
    std::function<void()> inWait;
    TestMidiOut out{svc, [this] { ProcessMessages(); }};
};

TEST_F(LongMsgTest, ResetsGoToPortZeroWithTheirBytes) {
    out.OpenPort(0, 0);
    out.OpenPort(1, 3);
    // Resets must ignore the current port, so it is set to one that is open and would record them.
    out.CurPORT = 3;
    out.OutGMReset();
    out.OutGSReset(0);
    out.OutGSReset(15);
    out.OutXGReset(0);
    out.OutXGReset(15);
    EXPECT_EQ(LongMsgs(0), (std::vector<Bytes>{
                               {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                               {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                               {0xF0, 0x41, 0x1F, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                               {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
                               {0xF0, 0x43, 0x1F, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
                           }));
    EXPECT_TRUE(LongMsgs(3).empty());
    // Each header prepared for a send has been unprepared again.
    EXPECT_EQ(svc.PreparedHeaders, 0);
    EXPECT_TRUE(out.LongMsgDone); // stays true until the next long message starts
}

TEST_F(LongMsgTest, SysExPortGoesToTheGivenPortUnchanged) {
    out.OpenPort(0, 0);
    out.OpenPort(1, 2);
    const Bytes unframed{0x01, 0x02, 0x03};
    // The bytes are neither checked for a 0xF0 and 0xF7 frame nor given one. A length of 0 also
    // succeeds and reaches the device as an empty message.
    EXPECT_TRUE(out.OutSysExPORT(unframed.data(), 3, 2));
    EXPECT_TRUE(out.OutLongMsgPORT(unframed.data(), 0, 2));
    EXPECT_EQ(LongMsgs(2), (std::vector<Bytes>{unframed, {}}));
    EXPECT_TRUE(LongMsgs(0).empty());
    EXPECT_FALSE(out.OutSysExPORT(unframed.data(), 3, 5)); // closed port
}

TEST_F(LongMsgTest, DoneFlagIsClearedWhileWaiting) {
    out.OpenPort(0, 0);
    bool sawFalse = false;
    inWait = [&] { sawFalse = sawFalse || !out.LongMsgDone; };
    // Sets the flag to true beforehand, so a false seen in the wait can only come from the send
    // that follows.
    out.MMDoneReceived();
    out.OutGMReset();
    EXPECT_TRUE(sawFalse);
    EXPECT_GE(rounds, 1);
    EXPECT_TRUE(out.LongMsgDone);
}

TEST_F(LongMsgTest, WithoutCallbackWindow) {
    out.CallBackWindowHandle = 0;
    const Bytes msg{0xF0, 0xF7};
    EXPECT_FALSE(out.OutSysEx(msg.data(), 2)); // closed port: false, no exception
    out.OpenPort(0, 0);
    try {
        out.OutSysEx(msg.data(), 2);
        FAIL() << "no exception";
    } catch (const EMidiOut& e) {
        EXPECT_STREQ(e.what(), "エクスクルーシブを送信するときは、\r\n"
                               "CallBackWindowHandleを設定してコールバック関数を定義する必要が"
                               "あります。");
    }
    // A port opened without a callback window would never hear that it is done.
    out.CallBackWindowHandle = Window;
    // Setting the window afterwards does not help a port that is already open.
    EXPECT_THROW(out.OutSysEx(msg.data(), 2), EMidiOut);
    EXPECT_TRUE(LongMsgs(0).empty());
    EXPECT_EQ(svc.PreparedHeaders, 0);
}

TEST_F(LongMsgTest, BadArgumentsRaiseRangeErrorsAndSendNothing) {
    out.OpenPort(0, 0);
    const Bytes msg{0xF0, 0xF7};
    // Ports run from 0 to 5, so 6 and -1 are the nearest values outside.
    EXPECT_THROW(out.OutLongMsgPORT(msg.data(), 2, 6), std::out_of_range);
    EXPECT_THROW(out.OutLongMsgPORT(msg.data(), 2, -1), std::out_of_range);
    EXPECT_THROW(out.OutLongMsg(msg.data(), -1), std::out_of_range);
    EXPECT_THROW(out.OutGSReset(240), std::out_of_range);
    EXPECT_THROW(out.OutXGReset(-17), std::out_of_range);
    // Here 10h + DevNo already overflows an int, which is reported as an overflow and not as a
    // value outside the byte's range.
    EXPECT_THROW(out.OutXGReset(INT_MAX), std::overflow_error);
    EXPECT_NO_THROW(out.OutGSReset(-16)); // device byte 0
    // The one message is that of device -16, so none of the refused calls sent anything. The
    // assertion also guards the indexing below.
    ASSERT_EQ(LongMsgs(0).size(), 1u);
    EXPECT_EQ(LongMsgs(0)[0][2], 0x00);
    EXPECT_EQ(svc.PreparedHeaders, 0);
}

// The device byte is 10h + DevNo and must fit in a byte: DevNo runs from -16 to 239.
TEST_F(LongMsgTest, ResetDeviceNumbersRunFromMinus16To239) {
    out.OpenPort(0, 0);
    struct Case {
        int devNo;
        int deviceByte; ///< -1: refused with std::out_of_range
    };
    // Both resets share the rule, so each runs through the same four numbers by way of a member
    // pointer.
    for (const auto reset : {&TMidiOut::OutGSReset, &TMidiOut::OutXGReset}) {
        for (const Case c : {Case{-16, 0x00}, Case{239, 0xFF}, Case{-17, -1}, Case{240, -1}}) {
            // The port stays open while its records are emptied, so the counts below belong to
            // this number alone.
            svc.ClearRecords();
            if (c.deviceByte < 0) {
                EXPECT_THROW((out.*reset)(c.devNo), std::out_of_range) << c.devNo;
                EXPECT_TRUE(LongMsgs(0).empty()) << c.devNo;
            } else {
                EXPECT_NO_THROW((out.*reset)(c.devNo)) << c.devNo;
                ASSERT_EQ(LongMsgs(0).size(), 1u) << c.devNo;
                EXPECT_EQ(LongMsgs(0)[0][2], c.deviceByte) << c.devNo;
            }
        }
    }
    EXPECT_EQ(svc.PreparedHeaders, 0);
}

TEST_F(LongMsgTest, RefusedPrepareOrSendRaisesServiceTextAndReleasesAll) {
    out.OpenPort(0, 0);
    const Bytes msg{0xF0, 0x01, 0xF7};
    struct Case {
        // Names the service's field that makes one call fail, so the same loop can refuse either
        // the prepare or the send.
        MMRESULT RecordingMidiOutService::*failure;
        MMRESULT code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {&RecordingMidiOutService::FailPrepare, MMSYSERR_NOMEM, MidiOutResultText(MMSYSERR_NOMEM)},
        {&RecordingMidiOutService::FailLongMsg, MIDIERR_NOTREADY,
         MidiOutResultText(MIDIERR_NOTREADY)},
        {&RecordingMidiOutService::FailLongMsg, 0x4321, "Specified error number is out of range"},
    };
    // EMidiOut is caught first, which leaves the std::runtime_error handler only the errors of
    // other types. The last row's code has no text of its own and gets the general one.
    for (const auto& c : cases) {
        svc.*c.failure = c.code;
        try {
            out.OutSysEx(msg.data(), 3);
            ADD_FAILURE() << "no exception for " << c.code;
        } catch (const EMidiOut&) {
            ADD_FAILURE() << "EMidiOut for a refused message";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.text);
        }
        // Otherwise this failure would still be in force for the next row.
        svc.*c.failure = 0;
        EXPECT_EQ(svc.PreparedHeaders, 0) << c.code; // a prepared header is unprepared
        EXPECT_TRUE(LongMsgs(0).empty());
    }
}

// A buffer of several messages that the service sends only in part must not be reported as
// refused whole.
TEST_F(LongMsgTest, PartlySentBufferSaysSoAndReleasesAll) {
    out.OpenPort(0, 0);
    const Bytes gmReset{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    Bytes buffer = gmReset;
    // A complete note-on follows the reset, so the buffer holds two messages and can be sent in
    // part.
    buffer.insert(buffer.end(), {0x90, 0x48, 0x7F});
    svc.PartialLongMsg = true;
    try {
        out.OutLongMsg(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        ADD_FAILURE() << "no exception";
    } catch (const EMidiOut&) {
        ADD_FAILURE() << "EMidiOut for a refused message";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("only part of the buffer"), std::string::npos)
            << e.what();
    }
    // Only the reset, the first of the two messages, reached the device.
    EXPECT_EQ(LongMsgs(0), std::vector<Bytes>{gmReset});
    EXPECT_EQ(svc.PreparedHeaders, 0);
    EXPECT_EQ(rounds, 0); // no wait for a done notice that does not come
}

TEST_F(LongMsgTest, WaitIsBoundedWhenNoticeNeverComes) {
    out.OpenPort(0, 0);
    // Short enough to keep the test quick, yet long enough for several rounds of event handling.
    out.LongMsgTimeout = std::chrono::milliseconds(30);
    svc.OnLongMsgDone = nullptr;
    try {
        out.OutGMReset();
        FAIL() << "no exception";
    } catch (const EMidiOut& e) {
        EXPECT_NE(std::string(e.what()).find("did not finish"), std::string::npos);
    }
    // Giving up on the wait must release the header too.
    EXPECT_EQ(svc.PreparedHeaders, 0);
    // More than one round shows that events were processed repeatedly until the time ran out.
    EXPECT_GT(rounds, 1);
    // The next one goes through again.
    svc.OnLongMsgDone = [this](std::uintptr_t) { posted = true; };
    EXPECT_NO_THROW(out.OutGMReset());
}

TEST_F(LongMsgTest, SecondLongMessageDuringTheWaitIsRefused) {
    out.OpenPort(0, 0);
    bool refused = false;
    // Calls back into the object while it waits. The flag stops further attempts after the first
    // refusal.
    inWait = [&] {
        if (!refused) {
            try {
                out.OutXGReset(0);
            } catch (const EMidiOut&) {
                refused = true;
            }
        }
    };
    out.OutGMReset();
    EXPECT_TRUE(refused);
    // The refused reset left nothing on the device; only the outer one is recorded.
    EXPECT_EQ(LongMsgs(0).size(), 1u);
    // Short messages may still go out from inside the wait.
    inWait = [&] { out.OutNoteOn(0, 60, 1); };
    out.OutGMReset();
    // The note-on sent from inside the wait shows up among the device's short messages.
    EXPECT_FALSE(svc.Hex(out.hMIDIOUT2[0]).empty());
}

} // namespace

} // namespace aerolyre
