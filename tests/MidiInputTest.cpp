// The system MIDI input on backends that stand in for JACK and ALSA: which source a text
// chooses, what a failure leaves, and how the bytes a backend's thread hands over reach the
// receiver: parsed, in order, at once, on the thread that made the input, and never from a
// source closed since.
#include "devices/SystemMidiInput.h"

#include "base/PlatformLog.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace aerolyre {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<Bytes>;

// What a backend offers and what was opened on it.
struct FakeSystem {
    std::vector<std::string> names;
    std::string refusal; ///< Open fails with it when set
    bool listingFails = false;
    std::vector<std::string> opened;
    MidiInputSink* sink = nullptr; ///< the open port's
    int open = 0;
};

class FakePort final : public MidiInputPort {
public:
    explicit FakePort(FakeSystem& system) : FSystem(system) { ++FSystem.open; }
    ~FakePort() override {
        --FSystem.open;
        FSystem.sink = nullptr;
    }
    FakePort(const FakePort&) = delete;
    FakePort& operator=(const FakePort&) = delete;

private:
    FakeSystem& FSystem;
};

class FakeBackend final : public MidiInputBackend {
public:
    explicit FakeBackend(FakeSystem& system) : FSystem(system) {}
    void PrepareLibrary() override {}
    std::vector<std::string> Sources() override {
        if (FSystem.listingFails) {
            throw std::runtime_error("the sequencer went away");
        }
        return FSystem.names;
    }
    std::string Open(const std::string& source, MidiInputSink& sink,
                     std::unique_ptr<MidiInputPort>& port) override {
        if (!FSystem.refusal.empty()) {
            return FSystem.refusal;
        }
        FSystem.opened.push_back(source);
        FSystem.sink = &sink;
        port = std::make_unique<FakePort>(FSystem);
        return {};
    }

private:
    FakeSystem& FSystem;
};

class Receiver final : public MidiInputReceiver {
public:
    void MidiIn(std::span<const std::uint8_t> message) override {
        messages.emplace_back(message.begin(), message.end());
        onOtherThread = onOtherThread || QThread::currentThread() != qApp->thread();
    }
    Messages messages;
    bool onOtherThread = false;
};

class MidiInputTest : public testing::Test {
protected:
    MidiInputTest() {
        Alsa.names = {"Midi Through:Midi Through Port-0 14:0", "mysynth:out", "synth:out"};
        Jack.names = {"Keystation 49:midi_out", "system:capture_1"};
        SystemMidiInput::Options options;
        options.backends = [this] {
            std::vector<std::unique_ptr<MidiInputBackend>> backends;
            backends.push_back(std::make_unique<FakeBackend>(Alsa));
            backends.push_back(std::make_unique<FakeBackend>(Jack));
            return backends;
        };
        Input = std::make_unique<SystemMidiInput>(options);
        Input->SetReceiver(&Got);
    }

    // What a backend's thread hands over: each part one event, then the flush.
    static void OnItsThread(MidiInputSink& sink, const std::vector<Bytes>& events) {
        std::thread thread([&] {
            for (const Bytes& event : events) {
                sink.Arrived(event);
            }
            sink.Flush();
        });
        thread.join();
    }

    static void Deliver() { QCoreApplication::processEvents(); }

    FakeSystem Alsa;
    FakeSystem Jack;
    std::unique_ptr<SystemMidiInput> Input;
    Receiver Got;
};

TEST_F(MidiInputTest, NothingOpensUntilASourceIsChosen) {
    EXPECT_EQ(Input->Sources(), (std::vector<std::string>{
                                    "Midi Through:Midi Through Port-0 14:0", "mysynth:out",
                                    "synth:out", "Keystation 49:midi_out", "system:capture_1"}));
    EXPECT_EQ(Alsa.open + Jack.open, 0);
    EXPECT_TRUE(Input->Source().empty());
    Input->Choose("");
    EXPECT_EQ(Alsa.open + Jack.open, 0);
}

TEST_F(MidiInputTest, ATextChoosesTheSourceOfThatNameElseTheFirstThatContainsIt) {
    struct Case {
        std::string text;
        std::string source;
    };
    const std::vector<Case> cases = {
        {"synth:out", "synth:out"}, // not mysynth:out, listed before it
        {"SYNTH", "mysynth:out"},
        {"keystation", "Keystation 49:midi_out"},
        {"14:0", "Midi Through:Midi Through Port-0 14:0"},
    };
    for (const Case& c : cases) {
        Input->Choose(c.text);
        EXPECT_EQ(Input->Source(), c.source) << c.text;
        // The one before is closed first: one port is open at a time.
        EXPECT_EQ(Alsa.open + Jack.open, 1) << c.text;
    }
    EXPECT_EQ(Jack.opened, std::vector<std::string>{"Keystation 49:midi_out"});
    Input->Choose("");
    EXPECT_EQ(Alsa.open + Jack.open, 0);
    EXPECT_TRUE(Input->Source().empty());
}

TEST_F(MidiInputTest, AChoiceThatFailsSaysWhyAndLeavesTheInputClosed) {
    Input->Choose("keystation");
    try {
        Input->Choose("Oxygen");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No MIDI source's name contains \"Oxygen\"");
    }
    EXPECT_EQ(Jack.open, 0);
    EXPECT_TRUE(Input->Source().empty());

    Jack.refusal = "no JACK server runs";
    try {
        Input->Choose("keystation");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot connect the MIDI source Keystation 49:midi_out: no JACK server runs");
    }
    EXPECT_TRUE(Input->Source().empty());

    // A backend whose listing fails lists nothing; the others still do.
    Alsa.listingFails = true;
    EXPECT_EQ(Input->Sources(),
              (std::vector<std::string>{"Keystation 49:midi_out", "system:capture_1"}));
    EXPECT_TRUE(PlatformLog::Contains("MIDI input: listing the sources failed: the sequencer "
                                      "went away"));
}

// A sender that splits and merges messages and sends what is no channel message: the receiver
// gets the channel messages whole, in order, on this thread, once the events are flushed.
TEST_F(MidiInputTest, BytesFromABackendsThreadArriveParsedInOrderOnThisThreadAtOnce) {
    Input->Choose("keystation");
    ASSERT_NE(Jack.sink, nullptr);
    OnItsThread(*Jack.sink, {{0x90, 0x3C}, {0x64, 0x3E, 0x64}, {0xF8}, {0xF0, 0x01, 0xF7}});
    EXPECT_TRUE(Got.messages.empty()) << "delivered on the backend's thread";
    Deliver();
    EXPECT_EQ(Got.messages, (Messages{{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}}));
    // What follows is read afresh: the system-exclusive message ended running status.
    OnItsThread(*Jack.sink, {{0x40, 0x64}, {0xC0}, {0x05}});
    Deliver();
    EXPECT_EQ(Got.messages, (Messages{{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}, {0xC0, 0x05}}));
    EXPECT_FALSE(Got.onOtherThread);
}

TEST_F(MidiInputTest, MessagesOfASourceClosedSinceAreNeverDelivered) {
    Input->Choose("keystation");
    OnItsThread(*Jack.sink, {{0x90, 0x3C, 0x64}});
    Input->Choose("synth:out"); // before the batch is delivered
    OnItsThread(*Alsa.sink, {{0x80, 0x3C, 0x00}});
    Deliver();
    EXPECT_EQ(Got.messages, (Messages{{0x80, 0x3C, 0x00}}));

    OnItsThread(*Alsa.sink, {{0x90, 0x40, 0x64}});
    Input->Choose("");
    Deliver();
    EXPECT_EQ(Got.messages.size(), 1u);
}

TEST_F(MidiInputTest, WaitingMessagesGoToTheReceiverOfTheMomentAndNowhereWithout) {
    Input->Choose("synth:out");
    OnItsThread(*Alsa.sink, {{0xB0, 0x40, 0x7F}});
    Receiver other;
    Input->SetReceiver(&other);
    Deliver();
    EXPECT_TRUE(Got.messages.empty());
    EXPECT_EQ(other.messages, (Messages{{0xB0, 0x40, 0x7F}}));

    OnItsThread(*Alsa.sink, {{0xB0, 0x40, 0x00}});
    Input->SetReceiver(nullptr);
    Deliver();
    EXPECT_EQ(other.messages.size(), 1u);
}

TEST_F(MidiInputTest, AnInputDestroyedWithMessagesWaitingDeliversNothing) {
    Input->Choose("synth:out");
    OnItsThread(*Alsa.sink, {{0x90, 0x3C, 0x64}});
    Input.reset();
    EXPECT_EQ(Alsa.open, 0);
    Deliver();
    EXPECT_TRUE(Got.messages.empty());
}

} // namespace

} // namespace aerolyre
