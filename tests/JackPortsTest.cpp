// The system service's JACK MIDI ports with a real JACK server (dummy driver) and
// the counting MIDI peer: the device list, the exact bytes in order, the done notice of
// long messages, and what happens when the peer or the server goes away.
#include "app/ProcessMessages.h"
#include "base/PlatformLog.h"
#include "devices/MidiCallbackWindow.h"
#include "devices/SystemMidiOutService.h"
#include "midi/MidiOut.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <limits>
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

// A system-exclusive message of size bytes in all, its data bytes counting up.
std::vector<std::uint8_t> SysEx(std::size_t size) {
    std::vector<std::uint8_t> message(size);
    for (std::size_t i = 0; i < size; ++i) {
        message[i] = static_cast<std::uint8_t>(i % 0x80);
    }
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

std::string Hex(const std::vector<std::uint8_t>& message) {
    std::string text;
    for (const std::uint8_t byte : message) {
        static constexpr char Digits[] = "0123456789ABCDEF";
        text += text.empty() ? "" : " ";
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

// The server's MIDI buffer: all that one cycle carries through a port.
std::size_t MidiBufferBytes() {
    jack_client_t* client = jack_client_open("aerolyre-size", JackNoStartServer, nullptr);
    if (client == nullptr) {
        return 0;
    }
    const std::size_t bytes = jack_port_type_get_buffer_size(client, JACK_DEFAULT_MIDI_TYPE);
    jack_client_close(client);
    return bytes;
}

// Sent whole or refused as a failure, never taken and then lost: a message no cycle can carry
// is refused; the largest that one can carry arrives whole.
TEST_F(JackPortsTest, AMessageTooBigForACycleIsRefusedAndALargeOneArrivesWhole) {
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump.Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump.PortName())) << player.midiOut.ErrMsg;
    const std::size_t bufferBytes = MidiBufferBytes();
    ASSERT_GT(bufferBytes, 256u);

    const std::vector<std::uint8_t> tooBig = SysEx(bufferBytes);
    EXPECT_THROW(player.midiOut.OutSysEx(tooBig.data(), static_cast<std::int32_t>(tooBig.size())),
                 std::runtime_error);
    const std::vector<std::uint8_t> large = SysEx(bufferBytes / 2);
    EXPECT_TRUE(player.midiOut.OutSysEx(large.data(), static_cast<std::int32_t>(large.size())));
    EXPECT_TRUE(player.midiOut.OutShortMsgE(0x90, 60, 100));

    const Messages expected = {Hex(large), "90 3C 64"};
    EXPECT_TRUE(dump.WaitForMessages(expected.size(), Arrival));
    EXPECT_EQ(dump.Messages(), expected);
}

// The server stalls (no cycle runs) while messages are sent: once the port's ring is full,
// sending fails, and every message taken before arrives once the server goes on, then the
// newest of those refused; then the port goes on as before.
TEST_F(JackPortsTest, AFullRingRefusesMessagesAndEveryMessageTakenArrives) {
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump.Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump.PortName())) << player.midiOut.ErrMsg;

    ASSERT_TRUE(FServer.Pause());
    Messages taken;
    int refused = 0;
    std::uint8_t newest = 0;
    for (int i = 0; i < 20000 && refused < 10; ++i) {
        const auto value = static_cast<std::uint8_t>(i & 0x7F);
        if (player.midiOut.OutShortMsgE(0xB0, 11, value)) {
            ASSERT_EQ(refused, 0) << "a message taken after one was refused";
            taken.push_back(Hex({0xB0, 11, value}));
        } else {
            ++refused;
            newest = value;
        }
    }
    ASSERT_TRUE(FServer.Resume());
    EXPECT_EQ(refused, 10) << "the ring took " << taken.size() << " messages and never filled";
    EXPECT_GT(taken.size(), 1000u);
    EXPECT_TRUE(dump.WaitForMessages(taken.size(), Arrival));
    EXPECT_EQ(dump.Messages(), taken);

    // The newest refused value goes first, then the port goes on as before.
    EXPECT_TRUE(player.midiOut.OutShortMsgE(0x80, 60, 0));
    taken.push_back(Hex({0xB0, 11, newest}));
    taken.push_back("80 3C 00");
    EXPECT_TRUE(dump.WaitForMessages(taken.size(), Arrival));
    EXPECT_EQ(dump.Messages(), taken);
}

// The notes that the messages leave sounding.
SoundingNotes Sounding(const Messages& messages) {
    SoundingNotes notes;
    for (const std::string& hex : messages) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        }
        notes.Track(bytes);
    }
    return notes;
}

// The server is stopped (SIGSTOP) for longer than the port's ring lasts while notes are
// played densely, a move every half millisecond, and released. Once it goes on (SIGCONT),
// with nothing played, the window's check sends the note-offs first, then the newest bend and
// expression; a note struck and released while the ring was full is not sent at all. The
// device's state and the log say how many messages the port did not take.
TEST_F(JackPortsTest, AStallLongerThanTheRingDuringDensePlayEndsWithEveryNoteOff) {
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump.Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump.PortName())) << player.midiOut.ErrMsg;
    TMidiOut& m = player.midiOut;
    m.OutNoteOn(0, 72, 127);
    ASSERT_TRUE(dump.WaitForMessages(1, Arrival));

    ASSERT_TRUE(FServer.Pause());
    const auto stalled = std::chrono::steady_clock::now();
    int moves = 0;
    int refused = 0;
    int full = 0; // the move at the first refusal
    Messages newest;
    // At least 4 s, and well past the ring's filling, however slowly this machine sends.
    const auto playing = [&] {
        const auto elapsed = std::chrono::steady_clock::now() - stalled;
        return elapsed < 20s && (elapsed < 4s || full == 0 || moves < full + 1100);
    };
    while (playing()) {
        const auto bend = static_cast<std::uint16_t>(8192 + moves % 4000);
        const auto lsb = static_cast<std::uint8_t>(bend & 0x7F);
        const auto msb = static_cast<std::uint8_t>(bend >> 7);
        const auto expression = static_cast<std::uint8_t>(moves % 128);
        refused += m.OutShortMsgE(0xE0, lsb, msb) ? 0 : 1;
        refused += m.OutShortMsgE(0xB0, 11, expression) ? 0 : 1;
        newest = {Hex({0xE0, lsb, msb}), Hex({0xB0, 11, expression})};
        if (++moves == 100) {
            m.OutNoteOn(1, 64, 100); // taken: the ring is far from full
        }
        // Once the ring is full: the first released, a second struck, then released.
        if (refused > 0 && full == 0) {
            full = moves;
        }
        if (full != 0 && moves == full + 10) {
            m.OutNoteOff(1, 64, 0);
            m.OutNoteOn(2, 67, 100);
        }
        if (full != 0 && moves == full + 1000) {
            m.OutNoteOff(2, 67, 0);
        }
        std::this_thread::sleep_for(500us);
    }
    m.OutNoteOff(0, 72, 0);
    std::string reason;
    EXPECT_EQ(m.OutputState(reason), MIDIERR_REFUSED);
    EXPECT_EQ(reason.rfind("aerolyre-dump:input did not take ", 0), 0u) << reason;
    ASSERT_TRUE(FServer.Resume());
    ASSERT_GT(full, 0) << "the ring never filled: " << moves << " moves";
    ASSERT_GT(moves, full + 1000) << "the stall was too short";

    // Nothing is played now; the window asks for the state a few times a second.
    const auto resumed = std::chrono::steady_clock::now();
    while (!Sounding(dump.Messages()).Empty() &&
           std::chrono::steady_clock::now() - resumed < Arrival) {
        (void)m.OutputState(reason);
        (void)dump.WaitForMessages(std::numeric_limits<std::size_t>::max(), 100ms);
    }
    const Messages got = dump.Messages();
    EXPECT_TRUE(Sounding(got).Empty()) << "a note still sounds after " << got.size() << " messages";
    ASSERT_GE(got.size(), 4u);
    const Messages tail(got.end() - 4, got.end());
    EXPECT_EQ(tail, (Messages{"81 40 00", "80 48 00", newest[0], newest[1]}));
    EXPECT_EQ(std::count(got.begin(), got.end(), "92 43 64"), 0) << "a note sent late";
    EXPECT_EQ(m.OutputState(reason), MIDIERR_REFUSED);
    EXPECT_EQ(reason.rfind("aerolyre-dump:input did not take ", 0), 0u) << reason;
    EXPECT_TRUE(PlatformLog::Contains("MIDI: aerolyre-dump:input did not take "));
}

// A peer that takes 100 ms a cycle holds the synchronous server up: what waits at close
// takes several such cycles to leave, and the close waits for it as long as it moves on.
TEST_F(JackPortsTest, CloseWaitsForASlowPeerToTakeEverything) {
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump.Start(100ms));
    Player player;
    ASSERT_TRUE(player.Choose(dump.PortName())) << player.midiOut.ErrMsg;
    const std::size_t bufferBytes = MidiBufferBytes();
    ASSERT_GT(bufferBytes, 256u);

    // Each of these fills more than half a cycle's buffer: one goes out each cycle.
    Messages sent;
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> large = SysEx(bufferBytes * 5 / 8 - 64 * i);
        ASSERT_TRUE(player.midiOut.OutSysEx(large.data(), static_cast<std::int32_t>(large.size())));
        sent.push_back(Hex(large));
    }
    player.midiOut.OutNoteOn(0, 72, 127);
    sent.push_back("90 48 7F");
    player.midiOut.Close();
    sent.push_back("80 48 00");
    for (const std::string& message : ResetMessages()) {
        sent.push_back(message);
    }

    EXPECT_FALSE(PlatformLog::Contains("not delivered"));
    EXPECT_TRUE(dump.WaitForMessages(sent.size(), Arrival));
    EXPECT_EQ(dump.Messages(), sent);
}

// The messages not delivered at close, as the log counts them: 0 when it says nothing.
std::size_t NotDeliveredAtClose() {
    const std::string tail = " messages were not delivered";
    for (const std::string& line : PlatformLog::Lines()) {
        if (const std::size_t end = line.find(tail); end != std::string::npos) {
            const std::size_t start = line.find_last_not_of("0123456789", end - 1) + 1;
            return std::stoul(line.substr(start, end - start));
        }
    }
    return 0;
}

// Closing waits a moment for the server to take what waits. A server stalled past that loses
// what it did not take before the client stopped, and the log counts it: every message is
// either delivered or counted, none both.
TEST_F(JackPortsTest, CloseWhileTheServerStallsCountsEveryMessageNotDelivered) {
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(dump.Start());
    Player player;
    ASSERT_TRUE(player.Choose(dump.PortName())) << player.midiOut.ErrMsg;

    ASSERT_TRUE(FServer.Pause());
    Messages sent;
    for (int i = 0; i < 5; ++i) {
        const auto value = static_cast<std::uint8_t>(64 + i);
        EXPECT_TRUE(player.midiOut.OutShortMsgE(0xE0, 0, value));
        sent.push_back(Hex({0xE0, 0, value}));
    }
    for (const std::string& message : ResetMessages()) {
        sent.push_back(message);
    }
    // Closing the client needs the server: it goes on a while after the close gave up (after
    // 2.5 s without a cycle).
    std::thread resume([this] {
        std::this_thread::sleep_for(3500ms);
        (void)FServer.Resume();
    });
    player.midiOut.Close(); // the bends, then the reset
    resume.join();

    const std::size_t lost = NotDeliveredAtClose();
    ASSERT_LE(lost, sent.size());
    sent.resize(sent.size() - lost);
    (void)dump.WaitForMessages(sent.size() + 1, 500ms); // and nothing more
    EXPECT_EQ(dump.Messages(), sent) << lost << " messages counted as not delivered";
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
