/*
 * Opens MIDI output devices under handles and sends messages to them, holding back what a busy
 * device refuses. Each send first tries the kept messages through SendKept; a refused short
 * message may then be kept, while refused long ones are only counted. SendAndTrack is where the
 * service hands a message to a device, so the sounding notes follow what was accepted. Refusals
 * are grouped in bursts, which CountRefusal starts and EndBurst logs. Port ids index the latest
 * list, whereas a handle keeps its device when the ports are listed again.
 */
#include "devices/SystemMidiOutService.h"

#include "base/PlatformLog.h"
#include "devices/MidiCallbackWindow.h"
#include "devices/PortBackends.h"
#include "midi/MidiMessageSplitter.h"
#include "midi/MidiVocabulary.h"
#include "midi/Utf8.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace aerolyre {

namespace {

constexpr const char* BuiltinSynthName = "Aerolyre built-in synth";
constexpr const char* SynthLabel = "the built-in synth";

std::string MessageCount(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " message" : " messages");
}

// The virtual port on each backend that has one: a message goes to all of them.
class EveryDevice final : public MidiOutDevice {
public:
    explicit EveryDevice(std::vector<std::unique_ptr<MidiOutDevice>> devices)
        : FDevices(std::move(devices)) {}

    // A failure does not stop the loop, so the remaining devices still get the message. The first
    // failure is the answer: results of no error, MIDIERR_NOTREADY and MIDIERR_NODEVICE give
    // MIDIERR_NOTREADY.
    MMRESULT Send(std::span<const std::uint8_t> message) override {
        MMRESULT first = MMSYSERR_NOERROR;
        for (const auto& device : FDevices) {
            const MMRESULT result = device->Send(message);
            if (first == MMSYSERR_NOERROR) {
                first = result;
            }
        }
        return first;
    }

    std::uint32_t PeerConnections() override {
        std::uint32_t count = 0;
        for (const auto& device : FDevices) {
            count += device->PeerConnections();
        }
        return count;
    }

private:
    std::vector<std::unique_ptr<MidiOutDevice>> FDevices;
};

// Looks only at the bytes after the status byte: 90 3C 80 fails because 80h is not below 80h, and
// a one-byte message passes because nothing follows it.
bool DataBytesValid(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] == midi::SysExStart) {
        return true; // checked by the splitter
    }
    return std::all_of(message.begin() + 1, message.end(),
                       [](std::uint8_t byte) { return byte < 0x80; });
}

} // namespace

SystemMidiOutService::SystemMidiOutService() : SystemMidiOutService(Options{}) {}

// FBackends is made from FOptions.backends, so FOptions has to stay declared before it.
SystemMidiOutService::SystemMidiOutService(Options options)
    : FOptions(std::move(options)),
      FBackends(FOptions.backends ? FOptions.backends() : MakePortBackends()) {
    // Before any library is used: their messages go to the platform log, and libjack never
    // starts a server by itself. FluidSynth's are routed when it is loaded.
    for (const auto& backend : FBackends) {
        backend->PrepareLibrary();
    }
    if (FOptions.listEarly) {
        try {
            // The thread reads FBackends, so it starts only after the list is complete and each
            // library is prepared. If no thread can be started, FEarlyPorts stays invalid and
            // GetNumDevs lists the ports itself.
            FEarlyPorts = std::async(std::launch::async, [this] { return ListPorts(); });
        } catch (const std::system_error& error) {
            PlatformLog::Write("MIDI", std::string("cannot list the ports early: ") + error.what());
        }
    }
}

// Members go in reverse order of declaration: the open devices first, then FEarlyPorts, whose
// destructor waits for a listing still running, and only then FBackends, which that listing uses.
// Nothing is silenced here; SilenceAll is the call for that.
SystemMidiOutService::~SystemMidiOutService() = default;

// Gives GetDevCaps and Open a list when GetNumDevs has not run yet. An existing list is left
// alone, since a new one could change which port an id means.
void SystemMidiOutService::ListPortsOnce() {
    if (!FListed) {
        (void)GetNumDevs();
    }
}

// May run on the early listing's thread, so it returns its result and leaves FPorts untouched. The
// virtual port comes last, marked by a null backend: three ALSA and two JACK ports take ids 0 to
// 4, and the virtual port takes 5. An exception ends the listing with the ports gathered so far.
std::vector<SystemMidiOutService::Port> SystemMidiOutService::ListPorts() const {
    std::vector<Port> ports;
    try {
        for (const auto& backend : FBackends) {
            for (std::string& name : backend->List()) {
                ports.push_back({backend.get(), std::move(name)});
            }
        }
        ports.push_back({nullptr, VirtualPortName});
    } catch (const std::exception& error) {
        PlatformLog::Write("MIDI", std::string("listing the ports failed: ") + error.what());
    }
    return ports;
}

std::uint32_t SystemMidiOutService::GetNumDevs() {
    // Taking the result waits for the early listing if need be and leaves the future invalid, so
    // the next call lists afresh.
    FPorts = FEarlyPorts.valid() ? FEarlyPorts.get() : ListPorts();
    FListed = true;
    return static_cast<std::uint32_t>(FPorts.size());
}

MMRESULT SystemMidiOutService::GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) {
    // The synth is answered before the port list is needed, so asking for its name does not wait
    // for a listing.
    if (id == MIDI_MAPPER) {
        caps.szPname = BuiltinSynthName;
        return MMSYSERR_NOERROR;
    }
    ListPortsOnce();
    if (id >= FPorts.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    caps.szPname = CutToChars(FPorts[id].name, MaxNameChars);
    return MMSYSERR_NOERROR;
}

MMRESULT SystemMidiOutService::Open(HMIDIOUT& handle, std::uint32_t id,
                                    std::uintptr_t callbackWindow) {
    // Handles start at 1, so a handle of 0 after a failure refers to no device.
    handle = 0;
    // Turns exceptions into result codes. std::bad_alloc has to be caught first because it is
    // itself a std::exception.
    try {
        return OpenDeviceInto(handle, id, callbackWindow);
    } catch (const std::bad_alloc&) {
        PlatformLog::Write("MIDI", "out of memory opening a device");
        return MMSYSERR_NOMEM;
    } catch (const std::exception& error) {
        PlatformLog::Write("MIDI", std::string("opening a device failed: ") + error.what());
        return MMSYSERR_ERROR;
    }
}

MMRESULT SystemMidiOutService::OpenDeviceInto(HMIDIOUT& handle, std::uint32_t id,
                                              std::uintptr_t callbackWindow) {
    // Stays a local until the open has succeeded, so an early return or an exception destroys
    // whatever was opened and leaves FDevices unchanged.
    OpenDevice opened;
    opened.callbackWindow = callbackWindow;
    MMRESULT result = MMSYSERR_NOERROR;
    if (id == MIDI_MAPPER) {
        BuiltinSynth::Config config;
        config.output = FOptions.offlineSynth ? BuiltinSynth::Output::Offline
                                              : BuiltinSynth::Output::AudioDevice;
        // The options are read at each open, so SetSoundFont leaves a synth that is already open
        // as it is.
        config.soundFont = FOptions.soundFont;
        config.audioServerSampleRate = [this] { return AudioServerSampleRate(); };
        std::unique_ptr<BuiltinSynth> synth;
        result = BuiltinSynth::Open(config, synth);
        // The plain pointer is taken before ownership moves to the device member; both then refer
        // to the same object, and synth must not be deleted through it.
        opened.synth = synth.get();
        opened.device = std::move(synth);
    } else {
        ListPortsOnce();
        if (id >= FPorts.size()) {
            return MMSYSERR_BADDEVICEID;
        }
        const Port& port = FPorts[id];
        result = port.backend != nullptr ? port.backend->Open(port.name, opened.device)
                                         : OpenVirtualPorts(opened.device);
        opened.name = port.name;
    }
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    // Numbers count up and are not taken back at Close: opening, closing and opening again gives
    // 1, then 2, so the old handle 1 finds nothing.
    handle = ++FLastHandle;
    FDevices.emplace(handle, std::move(opened));
    return MMSYSERR_NOERROR;
}

MMRESULT SystemMidiOutService::Close(HMIDIOUT handle) {
    const auto found = FDevices.find(handle);
    if (found == FDevices.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    OpenDevice& device = found->second;
    // A device that has just stopped refusing (a JACK server that stalled) takes what is
    // kept over a few moments; one that takes nothing for a while is given up.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + CloseWait;
    auto lastTaken = Clock::now();
    // SendKept is tried before any sleep, so a device with nothing kept closes without waiting.
    while (!SendKept(device)) {
        const std::uint64_t sent = device.pending.Counts().sentLate;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = Clock::now();
        if (device.pending.Counts().sentLate != sent) {
            lastTaken = now;
        }
        if (now >= deadline || now - lastTaken >= CloseStall) {
            break;
        }
    }
    // What is left is dropped before EndBurst reads the tally, so the log line is written from the
    // final counts. If SendKept emptied the queue it has already ended the burst, and refusing is
    // false here.
    device.pending.DropAll();
    if (device.refusing) {
        EndBurst(device);
    }
    FDevices.erase(found);
    return MMSYSERR_NOERROR;
}

// One backend that opens is enough; those that fail are passed over, and only when none opens is
// the result MIDIERR_NODEVICE.
MMRESULT SystemMidiOutService::OpenVirtualPorts(std::unique_ptr<MidiOutDevice>& device) {
    std::vector<std::unique_ptr<MidiOutDevice>> opened;
    for (const auto& backend : FBackends) {
        std::unique_ptr<MidiOutDevice> port;
        if (backend->OpenVirtual(port) == MMSYSERR_NOERROR) {
            opened.push_back(std::move(port));
        }
    }
    if (opened.empty()) {
        PlatformLog::Write("MIDI", "no virtual port opens: there is no ALSA sequencer and no "
                                   "JACK server runs");
        return MIDIERR_NODEVICE;
    }
    device = std::make_unique<EveryDevice>(std::move(opened));
    return MMSYSERR_NOERROR;
}

// The first backend with a nonzero rate decides, in backend order; 0 means that none gave one.
std::uint32_t SystemMidiOutService::AudioServerSampleRate() const {
    for (const auto& backend : FBackends) {
        if (const std::uint32_t rate = backend->AudioServerSampleRate(); rate != 0) {
            return rate;
        }
    }
    return 0;
}

// The pointer leads into a std::map, so opening or closing other devices does not disturb it;
// closing this handle ends its validity.
SystemMidiOutService::OpenDevice* SystemMidiOutService::Find(HMIDIOUT handle) {
    const auto found = FDevices.find(handle);
    return found != FDevices.end() ? &found->second : nullptr;
}

// Only an accepted message reaches the notes: a refused note-on is not recorded as sounding, and a
// refused note-off leaves its note recorded, so a later Reset still ends it.
MMRESULT SystemMidiOutService::SendAndTrack(OpenDevice& device,
                                            std::span<const std::uint8_t> message) {
    MMRESULT result = MMSYSERR_NOERROR;
    try {
        result = device.device->Send(message);
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
    if (result == MMSYSERR_NOERROR) {
        device.notes.Track(message);
    } else if (result == MIDIERR_NODEVICE) {
        device.gone = true;
    }
    return result;
}

// A message leaves the queue only after its result is known. If A, B and C are kept, A goes out
// and B meets MIDIERR_NOTREADY, then B and C stay and the result is false. Running out of memory
// also stops the loop, as it may pass. Other errors cost only the message concerned, except a
// vanished port, which empties the queue; the result is then true, and a caller with a new message
// gets the device's own answer to it.
bool SystemMidiOutService::SendKept(OpenDevice& device) {
    PendingMessages& pending = device.pending;
    while (const std::optional<PendingMessages::Message> next = pending.Front()) {
        const MMRESULT result = SendAndTrack(device, next->Bytes());
        if (result == MMSYSERR_NOERROR) {
            pending.PopSent();
        } else if (result == MIDIERR_NOTREADY || result == MMSYSERR_NOMEM) {
            return false; // still busy: later
        } else if (result == MIDIERR_NODEVICE) {
            pending.DropAll(); // the port has gone; the state says so
        } else {
            pending.PopLost(); // this one can never go
        }
    }
    EndBurstIfDone(device);
    return true;
}

// Has to run before the refused messages are kept or counted as lost, because the first refusal of
// a burst restarts the tally. The notice's count is not restarted: bursts of 3 and 2 refusals in
// quick succession are logged separately, but the notice says 5.
void SystemMidiOutService::CountRefusal(OpenDevice& device, std::uint64_t count) {
    if (!device.refusing) {
        device.refusing = true;
        device.pending.RestartTally();
    }
    device.noticeCount += count;
}

void SystemMidiOutService::EndBurstIfDone(OpenDevice& device) {
    if (device.refusing && device.pending.Empty()) {
        EndBurst(device);
    }
}

// Clears refusing, so the next refusal starts a new burst, and sets the moment from which
// RefusalNoticeTime is measured.
void SystemMidiOutService::EndBurst(OpenDevice& device) {
    const PendingMessages::Tally& tally = device.pending.Counts();
    std::string text = DeviceLabel(device) + " did not take " + MessageCount(tally.refused) +
                       " while it was busy: " + std::to_string(tally.sentLate) +
                       " went out late, " + std::to_string(tally.superseded) +
                       " gave way to later ones";
    if (tally.lost != 0) {
        text += ", " + std::to_string(tally.lost) + " were not sent";
    }
    PlatformLog::Write("MIDI", text);
    device.refusing = false;
    device.quietSince = Now();
}

std::string SystemMidiOutService::RefusalNotice(OpenDevice& device) {
    if (device.noticeCount == 0) {
        return {};
    }
    // While a burst lasts, the notice stays however old it is. After one that ended at 10 s it
    // still shows at 14.9 s; a call at 15 s clears the count and returns nothing.
    if (!device.refusing && Now() - device.quietSince >= RefusalNoticeTime) {
        device.noticeCount = 0;
        return {};
    }
    // It begins the status line.
    const std::string label = device.synth != nullptr ? "The built-in synth" : DeviceLabel(device);
    return label + " did not take " + MessageCount(device.noticeCount);
}

std::string SystemMidiOutService::DeviceLabel(const OpenDevice& device) const {
    return device.synth != nullptr ? SynthLabel : CutToChars(device.name, MaxNameChars);
}

// Serves the refusal notice only; the waiting in Close reads the steady clock directly, whatever
// clock the options give.
std::chrono::steady_clock::time_point SystemMidiOutService::Now() const {
    return FOptions.clock ? FOptions.clock() : std::chrono::steady_clock::now();
}

// Only MIDIERR_NOTREADY leads to keeping the message. Other failures are returned to the caller
// with nothing kept or counted, since they do not mean a busy device.
MMRESULT SystemMidiOutService::SendOrKeep(OpenDevice& device,
                                          std::span<const std::uint8_t> message) {
    if (SendKept(device)) {
        const MMRESULT result = SendAndTrack(device, message);
        if (result == MMSYSERR_NOERROR) {
            EndBurstIfDone(device);
        } else if (result == MIDIERR_NOTREADY) {
            CountRefusal(device);
            device.pending.Keep(message, device.notes);
        }
        return result;
    }
    // Behind what the device still refuses; a note-off kept now may still go before the rest.
    CountRefusal(device);
    device.pending.Keep(message, device.notes);
    (void)SendKept(device);
    // The answer stays MIDIERR_NOTREADY even if the attempt just made got this message out, as its
    // refusal has already been counted.
    return MIDIERR_NOTREADY;
}

// The more lasting trouble is reported first: a synth that failed to load or a port that has gone,
// then the refusal notice, then the plain state. The reason is written only along with a failure
// or the notice; for MMSYSERR_NOERROR and MIDIERR_NOTREADY the caller's string is left as it was.
MMRESULT SystemMidiOutService::GetDeviceState(HMIDIOUT handle, std::string& reason) {
    OpenDevice* device = Find(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // A stall that ends while nothing is played is mended here.
    (void)SendKept(*device);
    MMRESULT state = MMSYSERR_NOERROR;
    if (device->synth != nullptr) {
        state = device->synth->LoadState();
        switch (state) {
        case MMSYSERR_NOERROR:
        case MIDIERR_NOTREADY:
            break;
        case MIDIERR_NOAUDIO:
            reason = "the built-in synth found no audio output";
            break;
        case MIDIERR_NOSOUNDFONT:
            reason = "the built-in synth cannot load the SoundFont " + device->synth->SoundFont();
            break;
        case MMSYSERR_NODRIVER:
            reason = "the built-in synth cannot load FluidSynth (install libfluidsynth3)";
            break;
        default:
            reason = "the built-in synth cannot start";
            break;
        }
        // A synth that is still loading goes on to the notice below, which then takes the place of
        // MIDIERR_NOTREADY.
        if (state != MMSYSERR_NOERROR && state != MIDIERR_NOTREADY) {
            return state;
        }
    } else if (device->gone) {
        // The flag may have been set by the SendKept above, so a loss found while sending kept
        // messages is reported in the same call.
        reason = "the port " + device->name + " has gone";
        return MIDIERR_NODEVICE;
    }
    if (std::string notice = RefusalNotice(*device); !notice.empty()) {
        reason = std::move(notice);
        return MIDIERR_REFUSED;
    }
    return state;
}

MMRESULT SystemMidiOutService::GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) {
    OpenDevice* device = Find(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    (void)SendKept(*device);
    count = device->device->PeerConnections();
    return MMSYSERR_NOERROR;
}

MMRESULT SystemMidiOutService::Reset(HMIDIOUT handle) {
    OpenDevice* device = Find(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // What is kept goes first, and may end notes that the silencing then need not.
    (void)SendKept(*device);
    MMRESULT first = MMSYSERR_NOERROR;
    try {
        for (const auto& message : device->notes.SilencingMessages()) {
            // A refusal does not end the loop: the remaining silencing messages must still be sent
            // or kept, or some notes would go on sounding. Only running out of memory breaks it
            // off.
            const MMRESULT result = SendOrKeep(*device, message);
            if (first == MMSYSERR_NOERROR) {
                first = result;
            }
        }
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
    return first;
}

void SystemMidiOutService::SilenceAll() {
    MMRESULT firstFailure = MMSYSERR_NOERROR;
    // Close erases the entry, so the loop takes the first device anew each time instead of holding
    // an iterator. Reset comes before Close because Close makes a last attempt at silencing
    // messages that were refused and kept.
    while (!FDevices.empty()) {
        const HMIDIOUT handle = FDevices.begin()->first;
        const MMRESULT result = Reset(handle);
        if (firstFailure == MMSYSERR_NOERROR) {
            firstFailure = result;
        }
        (void)Close(handle); // the handle is open: closing it cannot fail
    }
    if (firstFailure != MMSYSERR_NOERROR) {
        PlatformLog::Write("MIDI", "silencing the open devices failed (error " +
                                       std::to_string(firstFailure) + ")");
    }
}

MMRESULT SystemMidiOutService::ShortMsg(HMIDIOUT handle, std::uint32_t msg) {
    OpenDevice* device = Find(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // The status byte is the lowest: 00403C90h gives 90 3C 40, a note-on for key 60 at velocity
    // 64.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(msg & 0xFF),
                                   static_cast<std::uint8_t>((msg >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((msg >> 16) & 0xFF)};
    // The length cuts off unused bytes before they are checked: for 00FF05C0h, a program change,
    // only C0 05 is looked at and sent. A length of 0 means that the first byte begins no short
    // message.
    const int length = ShortMessageLength(bytes[0]);
    if (length == 0) {
        return MMSYSERR_INVALPARAM;
    }
    const std::span<const std::uint8_t> message(bytes, static_cast<std::size_t>(length));
    if (!DataBytesValid(message)) {
        return MMSYSERR_INVALPARAM;
    }
    try {
        return SendOrKeep(*device, message);
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
}

MMRESULT SystemMidiOutService::PrepareHeader(HMIDIOUT handle, MIDIHDR& header) {
    if (Find(handle) == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // An empty buffer may come without a data pointer; only a nonzero length needs one.
    if (header.dwBufferLength > 0 && header.lpData == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    // Clearing the done flag lets a buffer be prepared again without looking as if it had already
    // been sent.
    header.dwFlags = (header.dwFlags | MHDR_PREPARED) & ~MHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT SystemMidiOutService::LongMsg(HMIDIOUT handle, MIDIHDR& header) {
    OpenDevice* device = Find(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if ((header.dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    std::vector<std::vector<std::uint8_t>> messages;
    try {
        // The whole buffer is split and checked before anything is sent, so a bad message at its
        // end cannot leave the first ones already played.
        if (!SplitMidiMessages(std::span<const std::uint8_t>(header.lpData, header.dwBufferLength),
                               messages) ||
            !std::all_of(messages.begin(), messages.end(),
                         [](const auto& message) { return DataBytesValid(message); })) {
            return MMSYSERR_INVALPARAM;
        }
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
    if (!SendKept(*device)) {
        // Behind what the device still refuses: nothing goes ahead of it.
        CountRefusal(*device, messages.size());
        device->pending.CountLost(messages.size());
        return MIDIERR_NOTREADY;
    }
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const MMRESULT result = SendAndTrack(*device, messages[i]);
        if (result == MIDIERR_NOTREADY) {
            // The refused message and those after it count as refused and lost. If the third of
            // five is refused, i is 2, three are counted and the caller gets MIDIERR_PARTIAL; had
            // the first been refused, it would get MIDIERR_NOTREADY.
            CountRefusal(*device, messages.size() - i);
            device->pending.CountLost(messages.size() - i);
        }
        if (result != MMSYSERR_NOERROR) {
            // Some of the buffer went out: say so, or the caller takes it as refused whole.
            return i == 0 ? result : MIDIERR_PARTIAL;
        }
    }
    EndBurstIfDone(*device);
    // Reached only when the device took each message; on the failure paths the flag stays clear
    // and no notice is posted. It is set before the notice, so a window that reacts to the notice
    // finds it set.
    header.dwFlags |= MHDR_DONE;
    if (device->callbackWindow != 0) {
        // A handle that names no live window gets nothing.
        (void)MidiCallbackWindow::PostDone(device->callbackWindow);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT SystemMidiOutService::UnprepareHeader(HMIDIOUT handle, MIDIHDR& header) {
    if (Find(handle) == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // There is nothing to wait for: LongMsg sends from its own copies of the messages and is
    // finished with the buffer when it returns.
    header.dwFlags &= ~(MHDR_PREPARED | MHDR_DONE);
    return MMSYSERR_NOERROR;
}

// The service keeps ownership, and the pointer is good until the handle is closed. An unknown
// handle and a port both give nullptr.
BuiltinSynth* SystemMidiOutService::SynthOf(HMIDIOUT handle) {
    OpenDevice* device = Find(handle);
    return device != nullptr ? device->synth : nullptr;
}

} // namespace aerolyre
