// TMidiOut against its reference model: long random streams of every public operation, with
// the results, exception types, status tables, log and the service's records compared after
// every step. A failing stream names its seed; AEROLYRE_MODEL_SEED=<seed> replays that stream
// alone, AEROLYRE_MODEL_STREAMS=<n> runs n streams per profile instead of the usual few.
#include "midi/MidiOut.h"
#include "support/ChoiceSource.h"
#include "support/MidiOutModelRunner.h"
#include "support/RecordingMidiOutService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Profile = MidiOutModelRunner::Profile;

constexpr int Steps = 400;

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0) {
        ADD_FAILURE() << name << "=" << text << " is not a number of 0 or more";
        return fallback;
    }
    return static_cast<int>(value);
}

// The seeds of one profile's streams: the replayed one alone, or count from the profile's base.
std::vector<std::uint32_t> Seeds(std::uint32_t base, int count) {
    if (std::getenv("AEROLYRE_MODEL_SEED") != nullptr) {
        return {static_cast<std::uint32_t>(EnvNumber("AEROLYRE_MODEL_SEED", 0))};
    }
    std::vector<std::uint32_t> seeds;
    const int streams = EnvNumber("AEROLYRE_MODEL_STREAMS", count);
    for (int i = 0; i < streams; ++i) {
        seeds.push_back(base + static_cast<std::uint32_t>(i));
    }
    return seeds;
}

void RunStreams(Profile profile, std::uint32_t base, int count) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const std::uint32_t seed : Seeds(base, count)) {
        RandomChoices choices(seed);
        MidiOutModelRunner runner(choices, profile);
        const std::string failure = runner.Run(Steps);
        if (!failure.empty()) {
            ADD_FAILURE() << "seed " << seed << " disagrees; replay it with\n"
                          << "  AEROLYRE_MODEL_SEED=" << seed
                          << " midiout_model_tests --gtest_filter=MidiOutModel." << test << "\n"
                          << failure;
            return;
        }
    }
}

TEST(MidiOutModel, MixedStreams) {
    RunStreams(Profile::Mixed, 1000, 60);
}

TEST(MidiOutModel, ChannelTrafficStreams) {
    RunStreams(Profile::ChannelTraffic, 2000, 40);
}

TEST(MidiOutModel, PortLifecycleStreams) {
    RunStreams(Profile::PortLifecycle, 3000, 40);
}

TEST(MidiOutModel, LongMessageStreams) {
    RunStreams(Profile::LongMessages, 4000, 40);
}

// The streams reach every operation, both Boolean results where there are two, and every
// exception type the class raises.
TEST(MidiOutModel, StreamsReachEveryOperationAndOutcome) {
    std::map<std::string, int> seen;
    for (const Profile profile :
         {Profile::Mixed, Profile::ChannelTraffic, Profile::PortLifecycle, Profile::LongMessages}) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            RandomChoices choices(seed);
            MidiOutModelRunner runner(choices, profile);
            ASSERT_EQ(runner.Run(Steps), "") << "seed " << seed;
            for (const auto& [key, count] : runner.Seen()) {
                seen[key] += count;
            }
        }
    }
    for (int k = 0; k < static_cast<int>(OpKind::Count); ++k) {
        EXPECT_GT(seen[OpName(static_cast<OpKind>(k))], 0) << OpName(static_cast<OpKind>(k));
    }
    for (const char* key : {
             "OpenPort:true",
             "OpenPort:false",
             "OpenPort:std::out_of_range",
             "Close:std::out_of_range",
             "GetMidiOutHandle:std::out_of_range",
             "SetMidiOutHandle:std::out_of_range",
             "OutShortMsgPORT:true",
             "OutShortMsgPORT:false",
             "OutShortMsgPORT:std::out_of_range",
             "OutShortMsgAllPort:true",
             "OutShortMsgAllPort:false",
             "OutNoteOn:std::out_of_range",
             "OutNoteOn:std::overflow_error",
             "OutBend:std::overflow_error",
             "OutRPN:std::out_of_range",
             "OutResetCtrlPort:std::out_of_range",
             "OutLongMsgPORT:true",
             "OutLongMsgPORT:false",
             "OutLongMsgPORT:EMidiOut",
             "OutLongMsgPORT:std::out_of_range",
             "OutLongMsgPORT:std::invalid_argument",
             "OutLongMsgPORT:std::runtime_error",
             "OutSysEx:true",
             "OutSysEx:EMidiOut",
             "OutGSReset:std::out_of_range",
             "OutGSReset:std::overflow_error",
             "OutXGReset:std::out_of_range",
         }) {
        EXPECT_GT(seen[key], 0) << key;
    }
}

// The comparison notices a difference wherever it arises: in a table, the log, the port
// handles or what reached the device.
TEST(MidiOutModel, ComparisonNoticesEveryKindOfDifference) {
    struct Case {
        const char* name;
        std::function<void(ProbedMidiOut&, RecordingMidiOutService&)> tamper;
        const char* reported;
    };
    const std::vector<Case> cases = {
        {"a note's velocity",
         [](ProbedMidiOut& m, RecordingMidiOutService&) { m.NoteStatus[3][9][60] ^= 1; },
         "NoteStatus[3][9][60]"},
        {"a controller value",
         [](ProbedMidiOut& m, RecordingMidiOutService&) { m.CCStatus[0][0][11] ^= 1; },
         "CCStatus[0][0][11]"},
        {"a bend", [](ProbedMidiOut& m, RecordingMidiOutService&) { m.PBStatus[5][15] += 1; },
         "PBStatus[5][15]"},
        {"a program", [](ProbedMidiOut& m, RecordingMidiOutService&) { m.PCStatus[1][2] ^= 1; },
         "PCStatus[1][2]"},
        {"a mute",
         [](ProbedMidiOut& m, RecordingMidiOutService&) {
             m.ChannelMute[2][7] = !m.ChannelMute[2][7];
         },
         "ChannelMute[2][7]"},
        {"the log", [](ProbedMidiOut& m, RecordingMidiOutService&) { m.LogStr += "x"; }, "LogStr"},
        {"the open flag",
         [](ProbedMidiOut& m, RecordingMidiOutService&) { m.FIsOutDevOpen = !m.FIsOutDevOpen; },
         "IsOutDevOpen"},
        {"a port's handle",
         [](ProbedMidiOut& m, RecordingMidiOutService&) { m.hMIDIOUT2[4] ^= 0x40000; },
         "hMIDIOUT2[4]"},
        {"a message the model did not send",
         [](ProbedMidiOut&, RecordingMidiOutService& s) { s.Sent.emplace_back(1, 0x7B0B0); },
         "service.Sent"},
        {"a service call the model did not make",
         [](ProbedMidiOut&, RecordingMidiOutService& s) { s.Log.push_back("reset 1"); },
         "service.Log"},
    };
    for (const Case& c : cases) {
        RandomChoices choices(7);
        MidiOutModelRunner runner(choices, Profile::Mixed);
        runner.AfterStep = [&c](int step, ProbedMidiOut& m, RecordingMidiOutService& s) {
            if (step == 40) {
                c.tamper(m, s);
            }
        };
        const std::string failure = runner.Run(Steps);
        EXPECT_NE(failure.find(c.reported), std::string::npos)
            << c.name << ": reported " << (failure.empty() ? "nothing" : failure);
    }
}

// "Wait as long as it takes" is written as the longest timeout there is; the wait must then end
// by the done notice alone.
TEST(LongMessageWait, LongestTimeoutWaitsForTheNotice) {
    RecordingMidiOutService svc;
    bool posted = false;
    int rounds = 0;
    TMidiOut* self = nullptr;
    // The notice is handled in the third round of event handling.
    TMidiOut out(svc, [&] {
        if (posted && ++rounds == 3) {
            self->MMDoneReceived();
        }
    });
    self = &out;
    svc.OnLongMsgDone = [&](std::uintptr_t) { posted = true; };
    out.CallBackWindowHandle = 0x5150;
    ASSERT_TRUE(out.Open(-1));
    out.LongMsgTimeout = std::chrono::milliseconds::max();
    const std::uint8_t gmReset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(out.OutSysEx(gmReset, sizeof gmReset));
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(svc.PreparedHeaders, 0);
}

} // namespace

} // namespace aerolyre
