// The system service's JACK MIDI ports with a real JACK server (dummy driver) and
// jack_midi_dump as the peer: the device list, the exact bytes in order, the done notice of
// long messages, and what happens when the peer or the server goes away.
#include "base/PlatformLog.h"
#include "app/ProcessMessages.h"
#include "devices/MidiCallbackWindow.h"
#include "devices/SystemMidiOutService.h"
#include "midi/MidiOut.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
using Messages = std::vector<std::string>;

constexpr auto Arrival = 5s;

// The window's use of TMidiOut on the system service, with a callback window.
struct Player {
    SystemMidiOutService service;
    TMidiOut midiOut{service, &ProcessMessages};
    MidiCallbackWindow window{[this] { midiOut.MMDoneReceived(); }};

    Player() { midiOut.CallBackWindowHandle = window.Handle(); }

    // Lists the devices afresh and opens the one named port; false when it is not listed.
    bool Choose(const std::string& port) {
        midiOut.Close();
        const int count = midiOut.DeviceCount();
        for (int id = 0; id < count; ++id) {
            if (midiOut.GetDeviceName(id) == port) {
                return midiOut.Open(id);
            }
        }
        return false;
    }
};

// Sends bends until one fails, as it must soon after the port or the server has gone: the
// client learns of it a moment later, from the server. False when none failed in 5 s.
bool SendingFailsSoon(TMidiOut& midiOut) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!midiOut.OutShortMsgE(0xE0, 0, 64)) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// The reset on close: no note sounds, so all-notes-off and all-sound-off on every channel.
Messages ResetMessages() {
    Messages messages;
    for (int channel = 0; channel < 16; ++channel) {
        std::ostringstream status;
        status << "B" << std::uppercase << std::hex << channel;
        messages.push_back(status.str() + " 7B 00");
        messages.push_back(status.str() + " 78 00");
    }
    return messages;
}

class JackPortsTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string missing = JackServer::MissingTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(FServer.Start()) << FServer.Log();
    }

    JackServer FServer;
};

TEST_F(JackPortsTest, DeviceListShowsThePeersPortCutTo31Characters) {
    MidiDump shortName(FServer, "aerolyre-dump");
    MidiDump longName(FServer, "aerolyre-dump-with-a-rather-long-client-name");
    ASSERT_TRUE(shortName.Start());
    ASSERT_TRUE(longName.Start());

    Player player;
    const std::string list = player.midiOut.GetDviceList();
    EXPECT_EQ(list.rfind("MIDI Default\r\n", 0), 0u) << list;
    EXPECT_NE(list.find("\r\naerolyre-dump:input\r\n"), std::string::npos) << list;
    const std::string cut = longName.PortName().substr(0, 31);
    EXPECT_NE(list.find("\r\n" + cut + "\r\n"), std::string::npos) << list;
    EXPECT_GT(longName.PortName().size(), 31u);
    // The names still tell which port is which: the long one opens its own port.
    EXPECT_TRUE(player.Choose(cut)) << player.midiOut.ErrMsg;
    player.midiOut.OutNoteOn(0, 72, 127);
    EXPECT_TRUE(longName.WaitForMessages(1, Arrival));
    EXPECT_TRUE(shortName.Messages().empty());
}

// The program lists the ports while Qt starts: the first listing holds the ports present
// at construction, and a port from that list opens; the next listing is made afresh.
TEST_F(JackPortsTest, EarlyListIsTakenOnceThenListingIsAfresh) {
    MidiDump first(FServer, "aerolyre-dump-early");
    ASSERT_TRUE(first.Start());
    SystemMidiOutService::Options options;
    options.listEarly = true;
    SystemMidiOutService service(options);
    TMidiOut midiOut(service, &ProcessMessages);
    const auto names = [&midiOut] { return midiOut.GetDviceList(); };
    const std::string early = names();
    EXPECT_NE(early.find("\r\naerolyre-dump-early:input\r\n"), std::string::npos) << early;

    MidiDump later(FServer, "aerolyre-dump-later");
    ASSERT_TRUE(later.Start());
    const std::string afresh = names();
    EXPECT_NE(afresh.find("\r\naerolyre-dump-later:input\r\n"), std::string::npos) << afresh;
}

TEST_F(JackPortsTest, TheExactBytesArriveInOrder) {
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump.Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump.PortName())) << player.midiOut.ErrMsg;
    TMidiOut& m = player.midiOut;

    // The settings sequence: channel 0, voice 80, range 18.
    m.OutAllNoteOff(0);
    m.OutProgramChange(0, 79);
    m.OutRPN(0, 0, 0, 18);
    m.OutBend(0, 0);
    // A press, two moves and the release.
    m.OutBend(0, 3369);
    m.OutCtrlChg(0, 11, 100);
    m.OutNoteOn(0, 72, 127);
    m.OutBend(0, -3238);
    m.OutCtrlChg(0, 11, 64);
    m.OutBend(0, 8191);
    m.OutCtrlChg(0, 11, 0);
    m.OutNoteOff(0, 72, 0);
    // A system-exclusive message, whole; returns once the done notice has come.
    m.OutGMReset();
    m.Close();

    Messages expected = {"B0 7B 00", "C0 4F",    "B0 65 00", "B0 64 00", "B0 06 12",
                         "E0 00 40", "E0 29 5A", "B0 0B 64", "90 48 7F", "E0 5A 26",
                         "B0 0B 40", "E0 7F 7F", "B0 0B 00", "80 48 00", "F0 7E 7F 09 01 F7"};
    for (const std::string& message : ResetMessages()) {
        expected.push_back(message);
    }
    EXPECT_TRUE(dump.WaitForMessages(expected.size(), Arrival));
    EXPECT_EQ(dump.Messages(), expected);
}

TEST_F(JackPortsTest, CloseEndsTheNotesThatSound) {
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump.Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump.PortName())) << player.midiOut.ErrMsg;
    player.midiOut.OutNoteOn(0, 72, 127);
    player.midiOut.OutNoteOn(3, 60, 90);
    player.midiOut.Close();

    Messages expected = {"90 48 7F", "93 3C 5A", "80 48 00", "83 3C 00"};
    for (const std::string& message : ResetMessages()) {
        expected.push_back(message);
    }
    EXPECT_TRUE(dump.WaitForMessages(expected.size(), Arrival));
    EXPECT_EQ(dump.Messages(), expected);
}

TEST_F(JackPortsTest, PeerThatDisappearsMidNoteFailsLaterMessagesAndChoosingAgainRecovers) {
    auto dump = std::make_unique<MidiDump>(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump->Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump->PortName())) << player.midiOut.ErrMsg;
    EXPECT_TRUE(player.midiOut.OutShortMsgE(0x90, 72, 127));
    ASSERT_TRUE(dump->WaitForMessages(1, Arrival));
    dump.reset(); // the peer goes away in the middle of the note

    ASSERT_TRUE(SendingFailsSoon(player.midiOut));
    for (int i = 0; i < 5000; ++i) {
        ASSERT_FALSE(player.midiOut.OutShortMsgE(0xE0, static_cast<std::uint8_t>(i & 0x7F), 64))
            << "message " << i;
    }
    EXPECT_FALSE(player.midiOut.OutShortMsgE(0x80, 72, 0));
    EXPECT_THROW(player.midiOut.OutGMReset(), std::runtime_error);
    EXPECT_TRUE(PlatformLog::Contains("the JACK port aerolyre-dump:input has gone"));

    MidiDump again(FServer, "aerolyre-dump-again");
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(player.Choose(again.PortName())) << player.midiOut.ErrMsg;
    EXPECT_TRUE(player.midiOut.OutShortMsgE(0x90, 60, 100));
    EXPECT_TRUE(again.WaitForMessages(1, Arrival));
    EXPECT_EQ(again.Messages().front(), "90 3C 64");
}

TEST_F(JackPortsTest, ServerStoppedMidPlayFailsLaterMessagesAndChoosingAgainRecovers) {
    auto dump = std::make_unique<MidiDump>(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump->Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump->PortName())) << player.midiOut.ErrMsg;
    player.midiOut.OutNoteOn(0, 72, 127);
    ASSERT_TRUE(dump->WaitForMessages(1, Arrival));

    FServer.Stop();
    dump.reset();
    ASSERT_TRUE(SendingFailsSoon(player.midiOut));
    // Far more than the port's ring holds: none waits, none is taken.
    for (int i = 0; i < 20000; ++i) {
        ASSERT_FALSE(player.midiOut.OutShortMsgE(0xB0, 11, static_cast<std::uint8_t>(i & 0x7F)))
            << "message " << i;
    }
    EXPECT_THROW(player.midiOut.OutGMReset(), std::runtime_error);
    EXPECT_TRUE(PlatformLog::Contains("the JACK server has stopped"));
    player.midiOut.Close();
    EXPECT_FALSE(player.midiOut.IsOutDevOpen());

    ASSERT_TRUE(FServer.Start()) << FServer.Log();
    MidiDump again(FServer, "aerolyre-dump");
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(player.Choose(again.PortName())) << player.midiOut.ErrMsg;
    player.midiOut.OutNoteOn(0, 72, 127);
    EXPECT_TRUE(again.WaitForMessages(1, Arrival));
    EXPECT_EQ(again.Messages().front(), "90 48 7F");
}

TEST_F(JackPortsTest, OpeningAPortThatHasGoneFails) {
    auto dump = std::make_unique<MidiDump>(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump->Start());
    Player player;
    const int count = player.midiOut.DeviceCount();
    ASSERT_GE(count, 1);
    int id = -1;
    for (int i = 0; i < count; ++i) {
        if (player.midiOut.GetDeviceName(i) == dump->PortName()) {
            id = i;
        }
    }
    ASSERT_GE(id, 0);
    dump.reset();
    EXPECT_FALSE(player.midiOut.Open(id));
    EXPECT_EQ(player.midiOut.ErrMsg, MidiOutResultText(MIDIERR_NODEVICE));
}

} // namespace

} // namespace aerolyre
