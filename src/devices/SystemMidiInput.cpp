/*
 * Connects one MIDI source at a time and carries its messages from the backend's thread to the
 * receiver's. The open port feeds bytes to a Stream, whose Flush posts the parsed batch to
 * FContext; Deliver then runs in that object's thread and passes the messages on. Each batch
 * carries the generation its stream was opened with, and Close raises FGeneration, so batches
 * still queued from an earlier source are dropped.
 */
#include "devices/SystemMidiInput.h"

#include "base/PlainText.h"
#include "base/PlatformLog.h"
#include "devices/PortBackends.h"
#include "midi/DeviceNames.h"

#include <QObject>

#include <stdexcept>
#include <utility>

namespace aerolyre {

namespace {

constexpr const char* LogSource = "MIDI input";

// When owners is given, it grows in step with the names, so owners[i] is the backend that listed
// names[i]. With two ALSA sources and one JACK source it holds ALSA, ALSA, JACK, and index 2 opens
// on JACK.
std::vector<std::string> ListSources(const std::vector<std::unique_ptr<MidiInputBackend>>& backends,
                                     std::vector<MidiInputBackend*>* owners = nullptr) {
    std::vector<std::string> names;
    for (const auto& backend : backends) {
        try {
            for (std::string& name : backend->Sources()) {
                names.push_back(std::move(name));
                if (owners != nullptr) {
                    owners->push_back(backend.get());
                }
            }
        } catch (const std::exception& error) {
            PlatformLog::Write(LogSource,
                               std::string("listing the sources failed: ") + error.what());
        }
    }
    return names;
}

std::vector<std::unique_ptr<MidiInputBackend>>
PreparedBackends(const std::function<std::vector<std::unique_ptr<MidiInputBackend>>()>& make) {
    std::vector<std::unique_ptr<MidiInputBackend>> backends = make ? make() : MakeInputBackends();
    for (const auto& backend : backends) {
        backend->PrepareLibrary();
    }
    return backends;
}

} // namespace

// One open source's bytes: parsed on the backend's thread, posted in batches.
class SystemMidiInput::Stream final : public MidiInputSink {
public:
    Stream(SystemMidiInput& owner, std::uint64_t generation)
        : FOwner(owner), FGeneration(generation) {}

    void Arrived(std::span<const std::uint8_t> bytes) override { FParser.Feed(bytes, FBatch); }

    void Flush() override {
        if (FBatch.empty()) {
            return;
        }
        // The call is dropped with the context, should the input go first.
        SystemMidiInput* owner = &FOwner;
        // The call captures the owner, the generation and the batch but not the stream, because
        // Close may destroy the stream before the event loop gets to the call.
        const bool posted = QMetaObject::invokeMethod(
            FOwner.FContext.get(),
            [owner, generation = FGeneration, batch = std::move(FBatch)] {
                owner->Deliver(generation, batch);
            },
            Qt::QueuedConnection);
        // A moved-from vector has no guaranteed content, so it is emptied before the next bytes
        // are parsed into it.
        FBatch.clear();
        if (!posted) {
            PlatformLog::Write(LogSource, "cannot hand the MIDI input's messages on");
        }
    }

private:
    SystemMidiInput& FOwner;
    std::uint64_t FGeneration;
    MidiInputParser FParser;
    std::vector<ChannelMessage> FBatch;
};

SystemMidiInput::SystemMidiInput() : SystemMidiInput(Options{}) {}

// FContext belongs to the thread that runs this constructor, which is what makes the queued calls
// arrive there.
SystemMidiInput::SystemMidiInput(Options options)
    : FBackends(PreparedBackends(options.backends)), FContext(std::make_unique<QObject>()) {}

SystemMidiInput::~SystemMidiInput() {
    Close();
}

std::vector<std::string> SystemMidiInput::Sources() {
    return ListSources(FBackends);
}

std::vector<std::string> SystemMidiInput::BuiltInSources() {
    return ListSources(PreparedBackends({}));
}

void SystemMidiInput::Choose(const std::string& text) {
    // The old source is closed before the new one is looked up, so a choice that throws leaves the
    // input closed.
    Close();
    if (text.empty()) {
        return;
    }
    std::vector<MidiInputBackend*> owners;
    const std::vector<std::string> sources = ListSources(FBackends, &owners);
    const int found = FindSourceName(sources, text);
    if (found < 0) {
        throw std::runtime_error("No MIDI source's name contains " + Quoted(text));
    }
    const auto index = static_cast<std::size_t>(found);
    // The stream takes the generation that Close has just set: the first choice runs under 1, the
    // second under 2, and a late batch marked 1 no longer matches.
    auto stream = std::make_unique<Stream>(*this, FGeneration);
    std::unique_ptr<MidiInputPort> port;
    // Until Open succeeds, port and stream are locals; on a throw the port, declared later, is
    // destroyed before the stream it feeds. Moving the stream into FStream afterwards keeps its
    // address, so the reference given to Open stays good.
    if (const std::string why = owners[index]->Open(sources[index], *stream, port); !why.empty()) {
        throw std::runtime_error("Cannot connect the MIDI source " + sources[index] + ": " + why);
    }
    FStream = std::move(stream);
    FPort = std::move(port);
    FSource = sources[index];
}

void SystemMidiInput::Close() {
    FPort.reset();
    FStream.reset();
    FSource.clear();
    ++FGeneration;
}

// The batch is owned by the posted call, not by the stream, so it outlives a Choose made from
// within MidiIn.
void SystemMidiInput::Deliver(std::uint64_t generation, const std::vector<ChannelMessage>& batch) {
    for (const ChannelMessage& message : batch) {
        // The receiver may choose another source, or none, on the way.
        if (generation != FGeneration || FReceiver == nullptr) {
            return;
        }
        FReceiver->MidiIn(message.Bytes());
    }
}

} // namespace aerolyre
