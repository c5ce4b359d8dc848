// The system's MIDI input: the sources of every input backend (see PortBackends), one of them
// connected to Aerolyre's input port at a time. What it plays is parsed on the backend's
// thread into channel messages (MidiInputParser) and handed to the receiver on the thread that
// made this object (the GUI thread), in order: what arrived together goes in one posted call,
// at once. Nothing is opened until a source is chosen; the input stays open, whatever the
// output does, until another source or none is chosen.
#pragma once

#include "devices/MidiInputBackend.h"
#include "devices/MidiInputControl.h"
#include "midi/MidiInputParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace aerolyre {

class SystemMidiInput final : public MidiInputControl {
public:
    struct Options {
        /// Makes the input backends, at construction; empty: the built-in ones.
        std::function<std::vector<std::unique_ptr<MidiInputBackend>>()> backends;
    };

    /// Sets up the backends' libraries; opens nothing. Needs no application object, but the
    /// messages are delivered by the event loop of the thread that runs this.
    SystemMidiInput();
    explicit SystemMidiInput(Options options);
    /// Closes the input; no message is delivered after it.
    ~SystemMidiInput() override;
    SystemMidiInput(const SystemMidiInput&) = delete;
    SystemMidiInput& operator=(const SystemMidiInput&) = delete;

    /// Lists the backends' sources afresh, backend by backend; a backend whose listing fails
    /// lists nothing (the reason goes to the platform log).
    std::vector<std::string> Sources() override;
    /// Messages that the previous source sent and that were not yet delivered are dropped.
    void Choose(const std::string& text) override;
    /// On the thread that made this object.
    void SetReceiver(MidiInputReceiver* receiver) override { FReceiver = receiver; }

    /// The full name of the source connected; empty while the input is closed.
    const std::string& Source() const { return FSource; }

    /// The sources of the built-in backends, without an input: what the Options menu offers.
    static std::vector<std::string> BuiltInSources();

private:
    class Stream;

    void Close();
    /// On this object's thread: hands a batch from the stream of generation to the receiver.
    void Deliver(std::uint64_t generation, const std::vector<ChannelMessage>& batch);

    std::vector<std::unique_ptr<MidiInputBackend>> FBackends;
    /// Lives on this object's thread; the streams post their batches to it.
    std::unique_ptr<QObject> FContext;
    MidiInputReceiver* FReceiver = nullptr;
    /// Counts the opens and closes: a batch posted by an earlier stream is dropped.
    std::uint64_t FGeneration = 0;
    std::unique_ptr<Stream> FStream;
    std::unique_ptr<MidiInputPort> FPort; ///< goes before FStream, which it hands bytes to
    std::string FSource;
};

} // namespace aerolyre
