// What the system service does with the messages a busy device refuses, as the window uses it
// through TMidiOut: on a port that is busy on command, what goes out once it takes messages
// again and when, the notice in the device's state and the log's one line per burst, a reset
// and a close during a stall; then on the real built-in synth, rendered offline, whose full
// queue refuses a note-on that then sounds once it renders again.
#include "base/PlatformLog.h"
#include "devices/SystemMidiOutService.h"
#include "midi/MidiOut.h"
#include "support/BusyPort.h"
#include "support/OfflineOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
using Messages = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// All-notes-off and all-sound-off on every channel, the end of every reset.
Messages ChannelOffs() {
    Messages messages;
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int channel = 0; channel < 16; ++channel) {
        const std::string status = std::string("B") + Digits[channel];
        messages.push_back(status + " 7B 00");
        messages.push_back(status + " 78 00");
    }
    return messages;
}

Messages Concat(Messages first, const Messages& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The service on the busy port, TMidiOut over it, and a clock the test moves.
class RefusedMessagesTest : public testing::Test {
protected:
    void SetUp() override {
        SystemMidiOutService::Options options = BusyPort::Options(FPort);
        options.clock = [this] { return FNow; };
        FService = std::make_unique<SystemMidiOutService>(std::move(options));
        FMidi = std::make_unique<TMidiOut>(*FService);
        ASSERT_TRUE(FMidi->Open(0)) << FMidi->ErrMsg;
    }

    // What the window's check reads a few times a second.
    MMRESULT State(std::string& reason) { return FMidi->OutputState(reason); }
    std::string Notice() {
        std::string reason;
        return State(reason) == MIDIERR_REFUSED ? reason : std::string();
    }
    // The log's lines about the busy port.
    static Messages PortLines(const PlatformLog::Capture& log) {
        Messages lines;
        for (const std::string& line : log.Lines()) {
            if (line.find(BusyPort::Name) != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    // Dense play: a bend and an expression per move, as a held note's moves send them.
    void Moves(int count) {
        for (int i = 0; i < count; ++i) {
            FMidi->OutBend(0, i % 8000);
            FMidi->OutCtrlChg(0, 11, i % 128);
        }
    }

    std::shared_ptr<BusyPort> FPort = std::make_shared<BusyPort>();
    Clock::time_point FNow = Clock::now();
    std::unique_ptr<SystemMidiOutService> FService;
    std::unique_ptr<TMidiOut> FMidi;
};

TEST_F(RefusedMessagesTest, AStallDuringANoteEndsWithTheNoteOffFirstAndOneLineInTheLog) {
    const PlatformLog::Capture log;
    FMidi->OutNoteOn(0, 72, 127);
    FPort->SetRoom(0);
    Moves(1000);
    FMidi->OutNoteOff(0, 72, 0);
    EXPECT_EQ(FPort->Taken(), Messages{"90 48 7F"});
    std::string reason;
    EXPECT_EQ(State(reason), MIDIERR_REFUSED);
    EXPECT_EQ(reason, "busy:input did not take 2001 messages");
    EXPECT_TRUE(PortLines(log).empty()) << "the burst has not ended";

    // The device takes messages again while nothing is played: the next check mends it.
    FPort->SetRoom(BusyPort::Unlimited);
    EXPECT_EQ(Notice(), "busy:input did not take 2001 messages");
    EXPECT_EQ(FPort->Taken(), (Messages{"90 48 7F", "80 48 00", "E0 67 47", "B0 0B 67"}));
    EXPECT_EQ(PortLines(log),
              Messages{"MIDI: busy:input did not take 2001 messages while it was busy: 3 went "
                       "out late, 1998 gave way to later ones"});

    // The notice stays a while after, then goes; the late note-off counts as sent: the
    // close's reset has no note to end.
    FNow += SystemMidiOutService::RefusalNoticeTime - 1ms;
    EXPECT_FALSE(Notice().empty());
    FNow += 1ms;
    EXPECT_EQ(State(reason), MMSYSERR_NOERROR);
    FMidi->Close();
    EXPECT_EQ(FPort->Taken(),
              Concat({"90 48 7F", "80 48 00", "E0 67 47", "B0 0B 67"}, ChannelOffs()));
    EXPECT_EQ(PortLines(log).size(), 1u);
}

// Each new message tries what is kept first; while the device takes only some of it, nothing
// new goes ahead, yet a new note-off still goes before the bends that wait.
TEST_F(RefusedMessagesTest, NewMessagesGoAfterWhatIsKeptAndNoteOffsBeforeTheRest) {
    FMidi->OutNoteOn(0, 60, 100);
    FMidi->OutNoteOn(1, 62, 100);
    FPort->SetRoom(0);
    FMidi->OutBend(0, 100);
    FMidi->OutNoteOff(0, 60, 0);
    FMidi->OutBend(0, 200);
    FMidi->OutCtrlChg(0, 7, 90);
    FPort->SetRoom(1); // takes the note-off, refuses the bend
    FMidi->OutCtrlChg(0, 11, 50);
    FMidi->OutNoteOff(1, 62, 0); // kept, then ahead of the rest once there is room
    FPort->SetRoom(1);
    FMidi->OutCtrlChg(0, 11, 51);
    EXPECT_EQ(FPort->Taken(), (Messages{"90 3C 64", "91 3E 64", "80 3C 00", "81 3E 00"}));
    FPort->SetRoom(BusyPort::Unlimited);
    FMidi->OutBend(0, 300);
    EXPECT_EQ(FPort->Taken(), (Messages{"90 3C 64", "91 3E 64", "80 3C 00", "81 3E 00", "E0 48 41",
                                        "B0 07 5A", "B0 0B 33", "E0 2C 42"}));
}

// A note played and released while the device refuses never sounds late, nor does its
// note-off go: the close's reset then has no note of it to end either.
TEST_F(RefusedMessagesTest, ANotePlayedAndReleasedDuringTheStallIsNotSentLate) {
    FPort->SetRoom(0);
    FMidi->OutNoteOn(0, 64, 100);
    FMidi->OutBend(0, 500);
    FMidi->OutNoteOff(0, 64, 0);
    FMidi->OutNoteOn(0, 67, 90); // still held when the device comes back: it sounds
    FPort->SetRoom(BusyPort::Unlimited);
    std::uint32_t peers = 1;
    EXPECT_EQ(FService->GetPeerConnections(FMidi->GetMidiOutHandle(), peers), MMSYSERR_NOERROR);
    EXPECT_EQ(peers, 0u);
    EXPECT_EQ(FPort->Taken(), (Messages{"E0 74 43", "90 43 5A"}));
    FMidi->Close();
    EXPECT_EQ(FPort->Taken(), Concat({"E0 74 43", "90 43 5A", "80 43 00"}, ChannelOffs()));
}

// The reset that a settings change or a close sends during a stall is kept and goes first.
TEST_F(RefusedMessagesTest, AResetDuringAStallGoesFirstOnceTheDeviceTakesMessages) {
    FMidi->OutNoteOn(3, 50, 100);
    FPort->SetRoom(0);
    Moves(10);
    EXPECT_EQ(FService->Reset(FMidi->GetMidiOutHandle()), MIDIERR_NOTREADY);
    FMidi->OutNoteOn(3, 52, 100); // after the reset: it sounds once the device takes it
    FPort->SetRoom(BusyPort::Unlimited);
    EXPECT_FALSE(Notice().empty());
    EXPECT_EQ(FPort->Taken(), Concat(Concat({"93 32 64", "83 32 00"}, ChannelOffs()),
                                     {"E0 09 40", "B0 0B 09", "93 34 64"}));
}

// A close during a stall waits while the device takes what is kept; what it still refuses
// after a while is lost, and the log counts it once.
TEST_F(RefusedMessagesTest, CloseSendsWhatIsKeptOrCountsWhatCannotGoOnce) {
    const PlatformLog::Capture log;
    FMidi->OutNoteOn(0, 72, 127);
    FPort->SetRoom(0);
    Moves(5);
    // The device comes back while the close waits.
    std::thread back([this] {
        std::this_thread::sleep_for(100ms);
        FPort->SetRoom(BusyPort::Unlimited);
    });
    FMidi->Close();
    back.join();
    EXPECT_EQ(FPort->Taken(),
              Concat({"90 48 7F", "80 48 00"}, Concat(ChannelOffs(), {"E0 04 40", "B0 0B 04"})));
    EXPECT_EQ(PortLines(log),
              Messages{"MIDI: busy:input did not take 43 messages while it was busy: 35 went out "
                       "late, 8 gave way to later ones"});

    // A device that never comes back: the close gives up after a while.
    ASSERT_TRUE(FMidi->Open(0));
    FMidi->OutNoteOn(0, 72, 127);
    FPort->SetRoom(0);
    const std::size_t before = FPort->Taken().size();
    const auto start = Clock::now();
    FMidi->Close();
    EXPECT_GE(Clock::now() - start, SystemMidiOutService::CloseStall);
    EXPECT_EQ(FPort->Taken().size(), before);
    EXPECT_EQ(PortLines(log).back(), "MIDI: busy:input did not take 33 messages while it was "
                                     "busy: 0 went out late, 0 gave way to later ones, 33 were not "
                                     "sent");
    EXPECT_EQ(PortLines(log).size(), 2u);
}

// A device that never takes anything again: however long the play, what is kept stays small,
// and once it comes back, only the newest values and the note-offs go.
TEST_F(RefusedMessagesTest, AStallThatLastsKeepsOnlyWhatMatters) {
    for (int note = 40; note < 80; ++note) {
        FMidi->OutNoteOn(0, note, 100);
    }
    FPort->SetRoom(0);
    for (int round = 0; round < 100; ++round) {
        Moves(1000);
        for (int note = 40; note < 80; ++note) {
            FMidi->OutNoteOff(0, note, 0);
            FMidi->OutNoteOn(0, note, 100);
        }
    }
    for (int note = 40; note < 80; ++note) {
        FMidi->OutNoteOff(0, note, 0);
    }
    EXPECT_EQ(Notice(), "busy:input did not take 208040 messages");
    FPort->SetRoom(BusyPort::Unlimited);
    (void)Notice();
    const Messages taken = FPort->Taken();
    ASSERT_EQ(taken.size(), 40u + 40 + 2);
    // Every note that sounded ended, once; then the newest bend and expression.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(taken[40 + static_cast<std::size_t>(i)].substr(0, 5),
                  std::string("80 ") + "0123456789ABCDEF"[(40 + i) >> 4] +
                      "0123456789ABCDEF"[(40 + i) & 0xF]);
    }
    EXPECT_EQ(taken[80], "E0 67 47");
    EXPECT_EQ(taken[81], "B0 0B 67");
}

// A long message waits behind what is kept: it is refused whole and counted, not kept (its
// sender hears of it).
TEST_F(RefusedMessagesTest, ALongMessageBehindKeptOnesIsRefusedAndCounted) {
    FPort->SetRoom(0);
    FMidi->OutBend(0, 100);
    FPort->SetRoom(BusyPort::Unlimited);
    // Held back by nothing now: the bend goes first, then the long message.
    const std::uint8_t buffer[] = {0x90, 0x40, 0x50, 0x80, 0x40, 0x00};
    MIDIHDR header;
    header.lpData = buffer;
    header.dwBufferLength = sizeof buffer;
    const HMIDIOUT handle = FMidi->GetMidiOutHandle();
    ASSERT_EQ(FService->PrepareHeader(handle, header), MMSYSERR_NOERROR);
    EXPECT_EQ(FService->LongMsg(handle, header), MMSYSERR_NOERROR);
    EXPECT_EQ(FPort->Taken(), (Messages{"E0 64 40", "90 40 50", "80 40 00"}));

    FPort->SetRoom(0);
    FMidi->OutBend(0, 200);
    FPort->SetRoom(1); // the bend goes, the buffer's first message is refused
    header.dwFlags &= ~MHDR_DONE;
    EXPECT_EQ(FService->LongMsg(handle, header), MIDIERR_NOTREADY);
    FPort->SetRoom(0);
    FMidi->OutBend(0, 300);
    EXPECT_EQ(FService->LongMsg(handle, header), MIDIERR_NOTREADY);
    EXPECT_EQ(header.dwFlags & MHDR_DONE, 0u);
    EXPECT_EQ(Notice(), "busy:input did not take 7 messages");
    FPort->SetRoom(BusyPort::Unlimited);
    EXPECT_EQ(FService->LongMsg(handle, header), MMSYSERR_NOERROR);
    EXPECT_EQ(FPort->Taken(), (Messages{"E0 64 40", "90 40 50", "80 40 00", "E0 48 41", "E0 2C 42",
                                        "90 40 50", "80 40 00"}));
}

// The notice counts every refusal until it runs out; a new burst while it shows adds to it,
// and a new open starts without it.
TEST_F(RefusedMessagesTest, TheNoticeCountsUntilItRunsOutAndANewOpenStartsWithout) {
    FPort->SetRoom(0);
    Moves(2);
    FPort->SetRoom(BusyPort::Unlimited);
    EXPECT_EQ(Notice(), "busy:input did not take 4 messages");
    FNow += 3s;
    FPort->SetRoom(0);
    FMidi->OutBend(0, 1);
    EXPECT_EQ(Notice(), "busy:input did not take 5 messages");
    FNow += SystemMidiOutService::RefusalNoticeTime; // still refusing: it stays
    EXPECT_EQ(Notice(), "busy:input did not take 5 messages");
    FPort->SetRoom(BusyPort::Unlimited);
    EXPECT_FALSE(Notice().empty());
    FNow += SystemMidiOutService::RefusalNoticeTime;
    EXPECT_EQ(Notice(), "");
    FPort->SetRoom(0);
    FMidi->OutBend(0, 2);
    EXPECT_EQ(Notice(), "busy:input did not take 1 message");

    FPort->SetRoom(BusyPort::Unlimited);
    FMidi->Close();
    ASSERT_TRUE(FMidi->Open(0));
    EXPECT_EQ(Notice(), "");
}

// The real built-in synth, rendering stalled: its queue is full of voice changes, so a new
// note-on is refused and kept; once it renders again the check sends it, and it sounds.
TEST(RefusedMessagesSynth, ANoteOnRefusedByAFullQueueSoundsOnceTheSynthRendersAgain) {
    SystemMidiOutService service(OfflineSynthOptions());
    TMidiOut midi(service);
    ASSERT_TRUE(midi.Open(-1)) << midi.ErrMsg;
    BuiltinSynth* synth = service.SynthOf(midi.GetMidiOutHandle());
    ASSERT_TRUE(synth->WaitUntilLoaded(60s));
    std::size_t changes = 0;
    while (midi.OutShortMsgE(0xC1, static_cast<std::uint8_t>(changes % 128), 0)) {
        ASSERT_LT(++changes, 1000000u) << "the queue never filled";
    }
    midi.OutProgramChange(0, 0);
    midi.OutNoteOn(0, 69, 127);
    std::string reason;
    EXPECT_EQ(midi.OutputState(reason), MIDIERR_REFUSED);
    EXPECT_EQ(reason, "The built-in synth did not take 3 messages");
    EXPECT_EQ(synth->SoundingVoices(), 0);

    std::vector<float> left(4096);
    std::vector<float> right(4096);
    while (synth->WaitingMessages() > 0) {
        ASSERT_TRUE(synth->Render(left.data(), right.data(), 4096));
    }
    EXPECT_EQ(midi.OutputState(reason), MIDIERR_REFUSED);
    ASSERT_TRUE(synth->Render(left.data(), right.data(), 4096));
    EXPECT_GT(synth->SoundingVoices(), 0);
    midi.OutNoteOff(0, 69, 0);
    for (int i = 0; i < 100 && synth->SoundingVoices() > 0; ++i) {
        ASSERT_TRUE(synth->Render(left.data(), right.data(), 4096));
    }
    EXPECT_EQ(synth->SoundingVoices(), 0);
}

} // namespace

} // namespace aerolyre
