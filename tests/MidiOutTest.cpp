// TMidiOut's ports, channel messages, status tables, muting and log, against the recording
// service.
#include "midi/MidiOut.h"
#include "support/RecordingMidiOutService.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace aerolyre {

namespace {

using Hex = std::vector<std::string>;

// Exposes the protected state that tests need to see or set.
class TestMidiOut : public TMidiOut {
public:
    using TMidiOut::hMIDIOUT2;
    using TMidiOut::TMidiOut;
};

class MidiOutTest : public ::testing::Test {
protected:
    MidiOutTest() { svc.DeviceNames = {"Synth A", "Port B", "Port C"}; }

    // Opens device 0 on CurPORT, which a new TMidiOut has at 0. The handle comes from the
    // service's own record, so the tests can compare it with what TMidiOut stores. EXPECT rather
    // than ASSERT, because the helper returns a value.
    HMIDIOUT OpenPort0() {
        EXPECT_TRUE(out.Open(0));
        return svc.LastHandle();
    }

    RecordingMidiOutService svc;
    // Declared after svc and so destroyed before it: the destructor still resets and closes open
    // ports through the service.
    TestMidiOut out{svc};
};

TEST_F(MidiOutTest, StartsClosedAndZeroed) {
    EXPECT_FALSE(out.IsOutDevOpen());
    EXPECT_EQ(out.CurPORT, 0);
    EXPECT_FALSE(out.UseLog);
    EXPECT_EQ(out.CallBackWindowHandle, 0u);
    EXPECT_TRUE(out.LogStr.empty());
    EXPECT_TRUE(out.ErrMsg.empty());
    for (int port = 0; port < TMidiOut::PortCount; ++port) {
        EXPECT_EQ(out.hMIDIOUT2[port], 0u);
        for (int ch = 0; ch < TMidiOut::ChannelCount; ++ch) {
            EXPECT_FALSE(out.ChannelMute[port][ch]);
            // Zero is the lowest bend in this table, not the centre. The centre, 8192, appears
            // only once a bend is sent or Panic has run.
            EXPECT_EQ(out.PBStatus[port][ch], 0);
            EXPECT_EQ(out.PCStatus[port][ch], 0);
            for (int n = 0; n < 128; ++n) {
                // ASSERT in the inner loop stops the test at the first wrong entry instead of
                // printing thousands of failures.
                ASSERT_EQ(out.NoteStatus[port][ch][n], 0);
                ASSERT_EQ(out.CCStatus[port][ch][n], 0);
            }
        }
    }
}

TEST_F(MidiOutTest, ChannelOperationsEncodeTheirBytes) {
    struct Case {
        const char* name;
        std::function<void(TMidiOut&)> op;
        Hex bytes;
    };
    // Bends are sent as value + 8192 modulo 16384, low seven bits first: 3369 gives 11561 = 90 ×
    // 128 + 41, hence 29 5A, while 8192 gives 16384, which wraps to 0, and -8193 gives -1, which
    // wraps to 16383. The channel is added to the status and not masked, so channel 16 turns B0
    // into C0. Data bytes may exceed 127, as velocity 200 shows.
    const std::vector<Case> cases = {
        {"note on", [](TMidiOut& m) { m.OutNoteOn(0, 72, 127); }, {"90 48 7F"}},
        {"note on, velocity 200 passes",
         [](TMidiOut& m) { m.OutNoteOn(1, 60, 200); },
         {"91 3C C8"}},
        {"note off", [](TMidiOut& m) { m.OutNoteOff(1, 72, 64); }, {"81 48 40"}},
        {"control change", [](TMidiOut& m) { m.OutCtrlChg(2, 11, 100); }, {"B2 0B 64"}},
        {"program change", [](TMidiOut& m) { m.OutProgramChange(3, 79); }, {"C3 4F 00"}},
        {"bend centre", [](TMidiOut& m) { m.OutBend(0, 0); }, {"E0 00 40"}},
        {"bend lowest", [](TMidiOut& m) { m.OutBend(0, -8192); }, {"E0 00 00"}},
        {"bend highest", [](TMidiOut& m) { m.OutBend(0, 8191); }, {"E0 7F 7F"}},
        {"bend 8192 wraps", [](TMidiOut& m) { m.OutBend(0, 8192); }, {"E0 00 00"}},
        {"bend -8193 wraps", [](TMidiOut& m) { m.OutBend(4, -8193); }, {"E4 7F 7F"}},
        {"bend 3369", [](TMidiOut& m) { m.OutBend(15, 3369); }, {"EF 29 5A"}},
        {"RPN", [](TMidiOut& m) { m.OutRPN(0, 0, 0, 36); }, {"B0 65 00", "B0 64 00", "B0 06 24"}},
        {"NRPN", [](TMidiOut& m) { m.OutNRPN(5, 1, 2, 3); }, {"B5 63 01", "B5 62 02", "B5 06 03"}},
        {"all notes off", [](TMidiOut& m) { m.OutAllNoteOff(15); }, {"BF 7B 00"}},
        {"all notes off on a port", [](TMidiOut& m) { m.OutAllNoteOffPort(2, 0); }, {"B2 7B 00"}},
        {"reset controllers",
         [](TMidiOut& m) { m.OutResetCtrlPort(1, 0); },
         {"B1 78 00", "B1 79 00", "B1 7B 00"}},
        {"channel 16 makes a program change status",
         [](TMidiOut& m) { m.OutAllNoteOff(16); },
         {"C0 7B 00"}},
        {"raw bytes", [](TMidiOut& m) { m.OutShortMsgE(0xA3, 0x40, 0x7F); }, {"A3 40 7F"}},
    };
    // The port must be open first, since a closed one drops every message and all cases would come
    // back empty.
    const HMIDIOUT handle = OpenPort0();
    for (const auto& c : cases) {
        // Clearing before each case leaves only that call's messages to compare, so the cases do
        // not depend on their order.
        svc.ClearRecords();
        c.op(out);
        EXPECT_EQ(svc.Hex(handle), c.bytes) << c.name;
    }
}

TEST_F(MidiOutTest, StatusTablesRecordEachKind) {
    OpenPort0();
    out.OutNoteOn(2, 60, 100);
    EXPECT_EQ(out.NoteStatus[0][2][60], 100);
    out.OutNoteOff(2, 60, 64);
    // The release velocity 64 is sent but not kept: a note-off stores 0, so a nonzero entry means
    // a sounding note.
    EXPECT_EQ(out.NoteStatus[0][2][60], 0);
    out.OutNoteOn(2, 61, 90);
    // A note-on with velocity 0 counts as a note end and overwrites the 90.
    out.OutNoteOn(2, 61, 0);
    EXPECT_EQ(out.NoteStatus[0][2][61], 0);
    out.OutCtrlChg(3, 11, 77);
    EXPECT_EQ(out.CCStatus[0][3][11], 77);
    out.OutBend(4, 0);
    EXPECT_EQ(out.PBStatus[0][4], 8192);
    out.OutBend(4, -8192);
    EXPECT_EQ(out.PBStatus[0][4], 0);
    out.OutShortMsgE(0xE5, 200, 200); // both bytes taken as they are
    // This gives 25800, beyond the 14-bit maximum of 16383. Code that reads PBStatus cannot rely
    // on that range after raw messages.
    EXPECT_EQ(out.PBStatus[0][5], 200 + 128 * 200);
    out.OutProgramChange(6, 79);
    EXPECT_EQ(out.PCStatus[0][6], 79);

    // All notes off is only a controller: the notes' entries stay.
    out.OutNoteOn(7, 64, 127);
    // The 9 makes the entry nonzero first, so the 0 read afterwards must come from OutAllNoteOff.
    out.OutCtrlChg(7, 123, 9);
    out.OutAllNoteOff(7);
    EXPECT_EQ(out.CCStatus[0][7][123], 0);
    EXPECT_EQ(out.NoteStatus[0][7][64], 127);

    // Polyphonic pressure records nothing.
    const auto notesBefore = out.NoteStatus;
    const auto ccBefore = out.CCStatus;
    // Both tables still hold 0 for entry 64 on channel 0, so a stored 1 would show in either of
    // them.
    out.OutShortMsgE(0xA0, 64, 1);
    EXPECT_EQ(out.NoteStatus, notesBefore);
    EXPECT_EQ(out.CCStatus, ccBefore);
}

TEST_F(MidiOutTest, MutedChannelIsRecordedButNotSentOrLogged) {
    const HMIDIOUT handle = OpenPort0();
    out.UseLog = true;
    out.ChannelMute[0][3] = true;
    // A muted message still counts as success: the caller gets true although nothing reaches the
    // service.
    EXPECT_TRUE(out.OutShortMsgE(0x93, 60, 100));
    EXPECT_EQ(out.NoteStatus[0][3][60], 100);
    out.OutNoteOff(3, 60, 0);
    out.Panic();
    // Log lines carry the status in hex after a dollar sign, so this looks for the all-notes-off
    // that Panic would have logged for channel 3.
    EXPECT_TRUE(out.LogStr.find("$B3") == std::string::npos);
    // 93, 83 and B3 are the note-on, note-off and controller statuses of channel 3, the kinds used
    // above.
    for (const auto& msg : svc.Hex(handle)) {
        EXPECT_NE(msg.substr(0, 2), "93");
        EXPECT_NE(msg.substr(0, 2), "83");
        EXPECT_NE(msg.substr(0, 2), "B3");
    }
    EXPECT_EQ(svc.Hex(handle).size(), 15u); // Panic's all-notes-off on the other channels
    // Only closing the port silences a note that sounds on a muted channel.
    out.Close();
    EXPECT_EQ(svc.Log.back(), "close " + std::to_string(handle));
    // The reset has to come before the close, while the handle is still valid.
    EXPECT_EQ(svc.Log[svc.Log.size() - 2], "reset " + std::to_string(handle));
}

TEST_F(MidiOutTest, LogPutsNewestLineFirst) {
    OpenPort0();
    out.UseLog = true;
    out.OutNoteOn(0, 72, 127);
    // The status is hex padded to two columns, the data bytes are decimal padded to three, and
    // each line ends in CR LF.
    EXPECT_EQ(out.LogStr, "(Port0)$90, 72,127\r\n");
    // A status below 0x80 is passed on and logged like any other. Its single digit shows that the
    // padding is a space, not a zero.
    out.OutShortMsgE(0x05, 1, 2);
    EXPECT_EQ(out.LogStr, "(Port0)$ 5,  1,  2\r\n(Port0)$90, 72,127\r\n");
    out.UseLog = false;
    out.OutNoteOff(0, 72, 0);
    // Switching the log off stops new lines but keeps the text already there.
    EXPECT_EQ(out.LogStr, "(Port0)$ 5,  1,  2\r\n(Port0)$90, 72,127\r\n");
}

TEST_F(MidiOutTest, RefusedMessageKeepsItsRecordAndLogLine) {
    const HMIDIOUT handle = OpenPort0();
    out.UseLog = true;
    svc.FailShortMsg = MMSYSERR_NOMEM;
    // The table and the log are written before the service is asked, and a refusal undoes neither.
    // Only the return value tells the caller that the message was not taken.
    EXPECT_FALSE(out.OutShortMsgE(0x90, 60, 99));
    EXPECT_EQ(out.NoteStatus[0][0][60], 99);
    EXPECT_EQ(out.LogStr, "(Port0)$90, 60, 99\r\n");
    EXPECT_TRUE(svc.Hex(handle).empty());
}

// ErrMsg keeps why a device failed; a device that lately refused messages still plays, and its
// notice is no error text.
TEST_F(MidiOutTest, OutputStateKeepsFailuresButNoNoticeInErrMsg) {
    OpenPort0();
    // The order matters, because ErrMsg carries over from case to case: the last one expects the
    // text that the second one left.
    const struct {
        MMRESULT state;
        const char* reason;
        const char* errMsg;
    } cases[] = {
        {MIDIERR_REFUSED, "Port A did not take 3 messages", ""},
        {MIDIERR_NODEVICE, "the port Port A has gone", "the port Port A has gone"},
        {MIDIERR_REFUSED, "Port A did not take 4 messages", "the port Port A has gone"},
    };
    for (const auto& c : cases) {
        svc.DeviceState = c.state;
        svc.DeviceStateReason = c.reason;
        std::string reason;
        EXPECT_EQ(out.OutputState(reason), c.state);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(out.ErrMsg, c.errMsg);
    }
}

TEST_F(MidiOutTest, ClosedPortDropsEverythingWithoutError) {
    // The check for an open port comes before the range check, so the same call that throws on an
    // open port only returns false here.
    EXPECT_FALSE(out.OutShortMsgE(0x90, 200, 1)); // a bad note number, yet no exception
    EXPECT_FALSE(out.OutShortMsgEPORT(0xB0, 7, 1, 5));
    out.UseLog = true;
    out.OutNoteOn(0, 60, 100);
    out.OutBend(0, 100);
    // Unlike a muted channel, a closed port leaves the status tables untouched as well.
    EXPECT_EQ(out.NoteStatus[0][0][60], 0);
    EXPECT_EQ(out.PBStatus[0][0], 0);
    EXPECT_TRUE(out.LogStr.empty());
    EXPECT_TRUE(svc.Sent.empty());
}

TEST_F(MidiOutTest, RangeErrorsRaiseWhereCheckedAndKeepWhatWasSent) {
    const HMIDIOUT handle = OpenPort0();
    struct Case {
        const char* name;
        std::function<void(TMidiOut&)> op;
        Hex sentBefore;
    };
    // Statuses are formed by adding the channel: 0x90 + 112 is 256, one above a byte, and 0xE0 -
    // 300 is -76. OutRPN and OutNRPN check each of their three messages only when its turn comes,
    // so a bad later value leaves the earlier messages already sent.
    const std::vector<Case> cases = {
        {"note 200 on an open port", [](TMidiOut& m) { m.OutShortMsgE(0x90, 200, 1); }, {}},
        {"note-off 128", [](TMidiOut& m) { m.OutShortMsgE(0x80, 128, 0); }, {}},
        {"controller 128", [](TMidiOut& m) { m.OutCtrlChg(0, 128, 0); }, {}},
        {"data byte 256", [](TMidiOut& m) { m.OutCtrlChg(0, 7, 256); }, {}},
        {"negative data byte", [](TMidiOut& m) { m.OutNoteOn(0, 60, -1); }, {}},
        {"status above 255", [](TMidiOut& m) { m.OutNoteOn(112, 60, 1); }, {}},
        {"negative channel below the status range", [](TMidiOut& m) { m.OutBend(-300, 0); }, {}},
        {"RPN msb", [](TMidiOut& m) { m.OutRPN(0, 128 + 200, 0, 0); }, {}},
        {"RPN lsb after the first message",
         [](TMidiOut& m) { m.OutRPN(0, 0, 300, 0); },
         {"B0 65 00"}},
        {"NRPN value after two messages",
         [](TMidiOut& m) { m.OutNRPN(1, 2, 3, -1); },
         {"B1 63 02", "B1 62 03"}},
        {"port 6", [](TMidiOut& m) { m.OutShortMsgEPORT(0x90, 60, 1, 6); }, {}},
        {"port -1", [](TMidiOut& m) { m.OutAllNoteOffPort(0, -1); }, {}},
        {"open on port 6", [](TMidiOut& m) { m.OpenPort(0, 6); }, {}},
        {"close port 6", [](TMidiOut& m) { m.ClosePort(6); }, {}},
    };
    for (const auto& c : cases) {
        svc.ClearRecords();
        // The service's record is read after the throw, so it shows exactly what went out before
        // the exception.
        EXPECT_THROW(c.op(out), std::out_of_range) << c.name;
        EXPECT_EQ(svc.Hex(handle), c.sentBefore) << c.name;
    }
    // Note 200 masked to seven bits would be 72. The entry is still 0, so the number was rejected
    // and not folded into the range.
    EXPECT_EQ(out.NoteStatus[0][0][72], 0);

    // CurPORT is a plain member that takes any value. The range check happens when a method uses
    // it, in sending, opening and closing alike.
    out.CurPORT = 7;
    EXPECT_THROW(out.OutNoteOn(0, 60, 1), std::out_of_range);
    EXPECT_THROW(out.Open(0), std::out_of_range);
    EXPECT_THROW(out.Close(), std::out_of_range);
    out.CurPORT = 0;
}

TEST_F(MidiOutTest, ExtremeArgumentsRaiseOverflowInsteadOfWrapping) {
    OpenPort0();
    // Adding 8192 to INT_MAX does not fit an int, and neither does adding INT_MAX to the status
    // 0x90 in the next call.
    EXPECT_THROW(out.OutBend(0, INT_MAX), std::overflow_error);
    EXPECT_THROW(out.OutNoteOn(INT_MAX, 60, 1), std::overflow_error);
    EXPECT_NO_THROW(out.OutBend(0, INT_MIN)); // INT_MIN + 8192 fits, and wraps modulo 16384
    // INT_MIN is a multiple of 16384, so after the offset 8192 remains, which is the centre, 00
    // 40. The single message also shows that the two throwing calls sent nothing.
    EXPECT_EQ(svc.AllHex(), (Hex{"E0 00 40"}));
}

TEST_F(MidiOutTest, OpenAndCloseSemantics) {
    const HMIDIOUT first = OpenPort0();
    // Opening an open port returns true yet ignores the new device number; to change the device,
    // close the port first.
    EXPECT_TRUE(out.Open(1)); // keeps the device already open there
    EXPECT_EQ(out.hMIDIOUT2[0], first);
    EXPECT_EQ(svc.Devices.size(), 1u);

    // One flag for all ports: closing any port clears it.
    EXPECT_TRUE(out.OpenPort(-1, 1));
    // Device -1 selects the system's default mapper.
    EXPECT_EQ(svc.Devices[out.hMIDIOUT2[1]].id, MIDI_MAPPER);
    EXPECT_TRUE(out.IsOutDevOpen());
    EXPECT_TRUE(out.ClosePort(1));
    // The flag is false although port 0 still holds its device, so it does not tell whether some
    // port is open; the handles do.
    EXPECT_FALSE(out.IsOutDevOpen());
    EXPECT_NE(out.hMIDIOUT2[0], 0u);

    // Closing a closed port changes nothing, the flag included.
    EXPECT_TRUE(out.OpenPort(2, 3));
    EXPECT_TRUE(out.ClosePort(4));
    EXPECT_TRUE(out.IsOutDevOpen());

    // A failed open leaves the port closed, clears the flag and keeps the service's text.
    svc.FailOpen = MMSYSERR_ALLOCATED;
    EXPECT_FALSE(out.OpenPort(1, 5));
    EXPECT_EQ(out.hMIDIOUT2[5], 0u);
    EXPECT_FALSE(out.IsOutDevOpen());
    EXPECT_EQ(out.ErrMsg, MidiOutResultText(MMSYSERR_ALLOCATED));
    // An error code without a text of its own gets the fallback text.
    svc.FailOpen = 0x7777;
    EXPECT_FALSE(out.OpenPort(1, 5));
    EXPECT_EQ(out.ErrMsg, "Specified error number is out of range");
    svc.FailOpen = 0;

    // CloseAll resets and closes each open port in order.
    svc.ClearRecords();
    // Ports 0 and 3 are the only ones still open here: 1 was closed, 4 was never opened and the
    // open on 5 failed.
    const HMIDIOUT third = out.hMIDIOUT2[3];
    EXPECT_TRUE(out.CloseAll());
    EXPECT_EQ(svc.Log, (Hex{"reset " + std::to_string(first), "close " + std::to_string(first),
                            "reset " + std::to_string(third), "close " + std::to_string(third)}));
    EXPECT_FALSE(out.IsOutDevOpen());
}

TEST_F(MidiOutTest, DestructorClosesEveryOpenPort) {
    {
        // The fixture's own out opens nothing in this test, so the resets and closes in the shared
        // log all come from local.
        TMidiOut local{svc};
        local.OpenPort(0, 0);
        local.OpenPort(1, 4);
    }
    int resets = 0;
    int closes = 0;
    for (const auto& line : svc.Log) {
        // rfind with position 0 tests for a prefix, and the resulting bool adds 0 or 1.
        resets += line.rfind("reset", 0) == 0;
        closes += line.rfind("close", 0) == 0;
    }
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(closes, 2);
    for (const auto& [handle, device] : svc.Devices) {
        EXPECT_FALSE(device.open);
    }
}

TEST_F(MidiOutTest, AllPortSendsToEachOpenPortAndCatchesRangeErrors) {
    // With no port open there is nothing that could fail, so the result is true.
    EXPECT_TRUE(out.OutShortMsgAllPort(0x90, 60, 1)); // no open port
    EXPECT_TRUE(svc.Sent.empty());

    out.OpenPort(0, 0);
    out.OpenPort(1, 2);
    out.OpenPort(2, 4);
    EXPECT_TRUE(out.OutShortMsgAllPort(0xB1, 7, 90));
    ASSERT_EQ(svc.Sent.size(), 3u);
    EXPECT_EQ(svc.Sent[0].first, out.hMIDIOUT2[0]);
    EXPECT_EQ(svc.Sent[1].first, out.hMIDIOUT2[2]);
    EXPECT_EQ(svc.Sent[2].first, out.hMIDIOUT2[4]);

    svc.ClearRecords();
    // The range error is caught inside and becomes false, where OutShortMsgEPORT lets it through
    // to the caller.
    EXPECT_FALSE(out.OutShortMsgAllPort(0x90, 200, 1));
    EXPECT_TRUE(svc.Sent.empty());
}

TEST_F(MidiOutTest, PanicSilencesOpenPortsThenResetsTables) {
    out.OpenPort(0, 1);
    out.OpenPort(1, 3);
    // The note then goes to port 1, which gives the reset of the tables something to clear.
    out.CurPORT = 1;
    out.OutNoteOn(0, 60, 100);
    svc.ClearRecords();
    out.Panic();
    // Two open ports with 16 channels each; the closed ports are skipped.
    ASSERT_EQ(svc.Sent.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(svc.Sent[i].first, out.hMIDIOUT2[i < 16 ? 1 : 3]);
        // Short messages are packed with the status in the lowest byte: 0x7BB3 is B3 7B 00, all
        // notes off on channel 3.
        EXPECT_EQ(svc.Sent[i].second, static_cast<std::uint32_t>(0x7BB0 + i % 16));
    }
    for (int port = 0; port < TMidiOut::PortCount; ++port) {
        for (int ch = 0; ch < TMidiOut::ChannelCount; ++ch) {
            EXPECT_EQ(out.PBStatus[port][ch], 8192);
            EXPECT_EQ(out.PCStatus[port][ch], 0);
            for (int n = 0; n < 128; ++n) {
                ASSERT_EQ(out.NoteStatus[port][ch][n], 0);
                // Volume 100, pan 64 and expression 127 are set in the tables only: the 32
                // messages above were all all-notes-off. Closed ports get the same values.
                const int expected = n == 7 ? 100 : n == 10 ? 64 : n == 11 ? 127 : 0;
                ASSERT_EQ(out.CCStatus[port][ch][n], expected) << port << ' ' << ch << ' ' << n;
            }
        }
    }
}

TEST_F(MidiOutTest, DeviceNamesAndList) {
    // The explicit length 8 keeps the zero byte and the text behind it in the string; without it
    // the literal would end at "Cut" and the cut at the zero would go untested. The second name
    // has 39 characters, of which 32 are kept.
    svc.DeviceNames = {std::string("Cut\0here", 8), "123456789012345678901234567890123456789",
                       "ÄÖÜ"};
    svc.FailingCaps = {2};
    EXPECT_EQ(out.DeviceCount(), 3);
    EXPECT_EQ(out.GetDeviceName(-1), "MIDI Default");
    EXPECT_EQ(out.GetDeviceName(-77), "MIDI Default");
    EXPECT_EQ(out.GetDeviceName(0), "Cut");
    EXPECT_EQ(out.GetDeviceName(1), "12345678901234567890123456789012");
    EXPECT_EQ(out.GetDeviceName(2), "");
    EXPECT_EQ(out.GetDeviceName(9), "");
    // The device whose query fails still gets an empty line, so the line position keeps matching
    // the device number plus one.
    EXPECT_EQ(out.GetDviceList(),
              "MIDI Default\r\nCut\r\n12345678901234567890123456789012\r\n\r\n");

    svc.DeviceNames.clear();
    EXPECT_EQ(out.GetDviceList(), "MIDI Default\r\n");
}

TEST_F(MidiOutTest, HandlesReadAndWrittenAsSigned32Bits) {
    const HMIDIOUT handle = OpenPort0();
    EXPECT_EQ(out.GetMidiOutHandle(), static_cast<std::int32_t>(handle));

    out.CurPORT = 2;
    out.SetMidiOutHandle(-5);
    EXPECT_EQ(out.hMIDIOUT2[2], static_cast<HMIDIOUT>(-5));
    EXPECT_EQ(out.GetMidiOutHandle(), -5);
    out.SetMidiOutHandle(0);
    // The flag comes from opening port 0. Writing a handle directly neither sets nor clears it.
    EXPECT_TRUE(out.IsOutDevOpen()); // untouched by SetMidiOutHandle

    // Bit 40 does not fit 32 bits. The getter throws instead of returning the truncated value 0,
    // which would read as a closed port.
    out.hMIDIOUT2[2] = HMIDIOUT{1} << 40;
    EXPECT_THROW(out.GetMidiOutHandle(), std::out_of_range);
    // Cleared so that the destructor finds no made-up handle to close.
    out.hMIDIOUT2[2] = 0;
}

} // namespace

} // namespace aerolyre
