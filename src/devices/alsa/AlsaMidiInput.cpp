/*
 * Lists the readable sequencer ports and opens one of them as a MIDI input. Opening makes a fresh
 * RtMidi object, wraps it in an AlsaInput and hands that to the caller only once the source is
 * subscribed to. From then on messages go from RtMidi's thread through OnMessage to the sink,
 * until the caller destroys the port.
 */
#include "devices/alsa/AlsaMidiInput.h"

#include "base/PlatformLog.h"
#include "devices/alsa/AlsaMidiPorts.h"
#include "devices/alsa/RtMidiSequencer.h"

#include <algorithm>

namespace aerolyre {

namespace {

constexpr const char* PortName = "MIDI in";

class AlsaInput final : public MidiInputPort {
public:
    AlsaInput(std::unique_ptr<RtMidiIn> in, MidiInputSink& sink) : FIn(std::move(in)), FSink(sink) {
        FIn->setErrorCallback(&AlsaInput::OnError, this);
    }

    ~AlsaInput() override {
        // Closing stops RtMidi's thread: no message is handed on after it.
        try {
            FIn->closePort();
            // RtMidi reports an error when a callback that was never set is cancelled, which would
            // happen here after Open stopped at a missing port.
            if (FCallbackSet) {
                FIn->cancelCallback();
            }
        } catch (const std::exception& error) {
            PlatformLog::Write(RtMidiLogSource, error.what());
        }
    }

    // RtMidi holds this object's address as callback data, so the object must stay where it was
    // built.
    AlsaInput(const AlsaInput&) = delete;
    AlsaInput& operator=(const AlsaInput&) = delete;

    std::string Open(const std::string& source) {
        const std::vector<std::string> names = SequencerPortNames(*FIn);
        const auto found = std::find(names.begin(), names.end(), source);
        if (found == names.end()) {
            return "the ALSA port " + source + " has gone";
        }
        FFailed.clear();
        try {
            // System-exclusive, timing and active sensing are dropped anyway.
            FIn->ignoreTypes(true, true, true);
            // Set before the port opens, so that the first message already finds the callback
            // instead of going to RtMidi's own queue.
            FIn->setCallback(&AlsaInput::OnMessage, this);
            FCallbackSet = true;
            FIn->openPort(static_cast<unsigned int>(found - names.begin()), PortName);
        } catch (const std::exception& error) {
            return error.what();
        }
        // With an error callback set, RtMidi can report a failure through it and return without
        // throwing, so a quiet openPort is no proof of success.
        if (!FFailed.empty()) {
            return FFailed;
        }
        if (!FIn->isPortOpen()) {
            return "cannot subscribe to " + source;
        }
        return {};
    }

private:
    // On RtMidi's thread: one message at a time, handed on at once.
    static void OnMessage(double /*seconds*/, std::vector<unsigned char>* message, void* data) {
        auto* self = static_cast<AlsaInput*>(data);
        if (message != nullptr && !message->empty()) {
            self->FSink.Arrived(*message);
            self->FSink.Flush();
        }
    }

    static void OnError(RtMidiError::Type /*type*/, const std::string& text, void* data) {
        static_cast<AlsaInput*>(data)->FFailed = text;
        PlatformLog::Write(RtMidiLogSource, text);
    }

    std::unique_ptr<RtMidiIn> FIn;
    // Held by reference: the sink must outlive the port.
    MidiInputSink& FSink;
    std::string FFailed; ///< RtMidi's error text during Open
    bool FCallbackSet = false;
};

} // namespace

void AlsaMidiInput::PrepareLibrary() {
    AlsaMidiPorts().PrepareLibrary();
}

std::vector<std::string> AlsaMidiInput::Sources() {
    std::unique_ptr<RtMidiIn> in = OpenSequencerIn();
    if (!in) {
        return {};
    }
    return SequencerPortNames(*in);
}

std::string AlsaMidiInput::Open(const std::string& source, MidiInputSink& sink,
                                std::unique_ptr<MidiInputPort>& port) {
    std::unique_ptr<RtMidiIn> in = OpenSequencerIn();
    if (!in) {
        return "no ALSA sequencer";
    }
    auto input = std::make_unique<AlsaInput>(std::move(in), sink);
    std::string why = input->Open(source);
    // After a failure port keeps its old value, and input's destructor closes whatever was opened.
    if (why.empty()) {
        port = std::move(input);
    } else {
        PlatformLog::Write(RtMidiLogSource, "MIDI input: " + why);
    }
    return why;
}

} // namespace aerolyre
