// The MIDI input with a real JACK server (dummy driver) and the MIDI source client, which plays
// each event with exactly its bytes: what a keyboard (or a bad sender) plays reaches the
// receiver parsed, in order and on the GUI thread, also at a thousand notes a second; the
// input's port exists only while a source is chosen; the source or the server going away.
#include "base/PlatformLog.h"
#include "devices/SystemMidiInput.h"
#include "devices/jack/JackClient.h"
#include "support/JackServer.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
using Messages = std::vector<std::string>;

constexpr auto Arrival = 5s;
constexpr const char* InputPort = "Aerolyre:midi_in";

class Receiver final : public MidiInputReceiver {
public:
    void MidiIn(std::span<const std::uint8_t> message) override {
        std::string hex;
        for (const std::uint8_t byte : message) {
            char text[4];
            std::snprintf(text, sizeof text, "%s%02X", hex.empty() ? "" : " ", byte);
            hex += text;
        }
        messages.push_back(hex);
        onOtherThread = onOtherThread || QThread::currentThread() != qApp->thread();
    }

    // Runs the event loop until count messages have come, or for the timeout.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = Arrival) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return messages.size() >= count;
    }

    Messages messages;
    bool onOtherThread = false;
};

bool Listed(const std::string& port, unsigned long flags) {
    const std::vector<std::string> ports = JackMidiPortNames(flags);
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// Waits until the log has a line containing part.
bool LogSaysSoon(const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + Arrival;
    while (!PlatformLog::Contains(part)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

class JackMidiInputTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string missing = JackServer::MissingTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(FServer.Start()) << FServer.Log();
        FInput.SetReceiver(&FGot);
    }

    JackServer FServer;
    Receiver FGot;
    SystemMidiInput FInput;
};

TEST_F(JackMidiInputTest, ThePortExistsOnlyWhileASourceIsChosen) {
    MidiSender source(FServer, "aerolyre-source");
    MidiDump dump(FServer, "aerolyre-dump");
    ASSERT_TRUE(source.Start());
    ASSERT_TRUE(dump.Start());
    // The sources are the ports that can be read, not those that can be sent to.
    const std::vector<std::string> sources = FInput.Sources();
    EXPECT_NE(std::find(sources.begin(), sources.end(), source.PortName()), sources.end());
    EXPECT_EQ(std::find(sources.begin(), sources.end(), dump.PortName()), sources.end());
    EXPECT_FALSE(Listed(InputPort, JackPortIsInput));

    FInput.Choose("AEROLYRE-SOURCE");
    EXPECT_EQ(FInput.Source(), source.PortName());
    EXPECT_TRUE(Listed(InputPort, JackPortIsInput));
    FInput.Choose("");
    EXPECT_FALSE(Listed(InputPort, JackPortIsInput));

    // A text that names no source closes the input too.
    FInput.Choose("aerolyre-source");
    EXPECT_THROW(FInput.Choose("aerolyre-dump"), std::runtime_error);
    EXPECT_FALSE(Listed(InputPort, JackPortIsInput));
}

// Each kind of message, running status within an event and across events, a message split
// over two events, real-time bytes inside a message and alone, system-exclusive and system
// common messages, data with no status, and messages cut short by a status.
TEST_F(JackMidiInputTest, WhatASenderPlaysArrivesParsedInOrderOnTheGuiThread) {
    MidiSender source(FServer, "aerolyre-source");
    ASSERT_TRUE(source.Start());
    FInput.Choose(source.PortName());
    source.Play({
        "90 3C 64",
        "80 3C 40",
        "A1 3C 10",
        "B2 07 64",
        "C3 05",
        "D4 30",
        "E5 00 40",
        "96 3E 64 40 64", // running status within the event
        "42 64",          // and across events
        "F0 7E 7F 09 01 F7",
        "43 64", // no running status after a system-exclusive message
        "97 F8 45 FE 64",
        "F8",
        "FE",
        "98 47", // split over two events
        "64",
        "F0 41 10 42 12", // system-exclusive without its end, ended by the status
        "B9 40 7F",
        "F2 10 20 F3 01 F6 7F",
        "9A 3C B0 07 64", // cut short
        "C0 3C F1",       // the cut message's status ends with it
        "7F",
    });
    const Messages expected = {"90 3C 64", "80 3C 40", "A1 3C 10", "B2 07 64", "C3 05",
                               "D4 30",    "E5 00 40", "96 3E 64", "96 40 64", "96 42 64",
                               "97 45 64", "98 47 64", "B9 40 7F", "B0 07 64", "C0 3C"};
    EXPECT_TRUE(FGot.WaitFor(expected.size()));
    ASSERT_TRUE(source.WaitUntilSent(Arrival));
    (void)FGot.WaitFor(expected.size() + 1, 200ms); // and nothing more
    EXPECT_EQ(FGot.messages, expected);
    EXPECT_FALSE(FGot.onOtherThread);
}

TEST_F(JackMidiInputTest, AThousandNotesASecondArriveEveryOneInOrder) {
    MidiSender source(FServer, "aerolyre-source");
    ASSERT_TRUE(source.Start());
    FInput.Choose(source.PortName());
    std::vector<std::string> events;
    Messages expected;
    for (int i = 0; i < 1000; ++i) {
        char on[32];
        char off[32];
        std::snprintf(on, sizeof on, "9%X %02X %02X", i % 16, 24 + i % 96, 1 + i % 127);
        std::snprintf(off, sizeof off, "8%X %02X 00", i % 16, 24 + i % 96);
        events.push_back(std::string("+0.5 ") + on);
        events.push_back(std::string("+0.5 ") + off);
        expected.push_back(on);
        expected.push_back(off);
    }
    source.Play(events);
    EXPECT_TRUE(FGot.WaitFor(expected.size(), 10s)) << FGot.messages.size() << " arrived";
    EXPECT_EQ(FGot.messages, expected);
    EXPECT_FALSE(FGot.onOtherThread);
    EXPECT_FALSE(PlatformLog::Contains("were lost: the input's ring was full"));
}

TEST_F(JackMidiInputTest, TheSourceGoingAwayLeavesTheInputOpenAndChoosingItAgainPlays) {
    auto source = std::make_unique<MidiSender>(FServer, "aerolyre-source-gone");
    ASSERT_TRUE(source->Start());
    FInput.Choose(source->PortName());
    source->Play({"90 3C 64"});
    ASSERT_TRUE(FGot.WaitFor(1));
    source.reset(); // in the middle of the note

    EXPECT_TRUE(LogSaysSoon("the MIDI source aerolyre-source-gone:output was disconnected"));
    EXPECT_TRUE(Listed(InputPort, JackPortIsInput));
    EXPECT_EQ(FInput.Source(), "aerolyre-source-gone:output");

    MidiSender again(FServer, "aerolyre-source-gone");
    ASSERT_TRUE(again.Start());
    FInput.Choose(again.PortName());
    again.Play({"80 3C 00"});
    EXPECT_TRUE(FGot.WaitFor(2));
    EXPECT_EQ(FGot.messages, (Messages{"90 3C 64", "80 3C 00"}));
}

TEST_F(JackMidiInputTest, TheServerStoppingEndsTheInputQuietlyAndANewServerPlaysAgain) {
    auto source = std::make_unique<MidiSender>(FServer, "aerolyre-source");
    ASSERT_TRUE(source->Start());
    FInput.Choose(source->PortName());
    source->Play({"90 3C 64"});
    ASSERT_TRUE(FGot.WaitFor(1));

    FServer.Stop();
    source.reset();
    EXPECT_TRUE(LogSaysSoon("the JACK server has stopped: no more MIDI input from "
                            "aerolyre-source:output"));
    // Closing the dead input neither hangs nor fails; without a server there is no source.
    FInput.Choose("");
    EXPECT_TRUE(FInput.Sources().empty());
    EXPECT_THROW(FInput.Choose("aerolyre-source"), std::runtime_error);

    ASSERT_TRUE(FServer.Start()) << FServer.Log();
    MidiSender again(FServer, "aerolyre-source");
    ASSERT_TRUE(again.Start());
    FInput.Choose("aerolyre-source");
    again.Play({"80 3C 00"});
    EXPECT_TRUE(FGot.WaitFor(2));
    EXPECT_EQ(FGot.messages, (Messages{"90 3C 64", "80 3C 00"}));
}

} // namespace

} // namespace aerolyre
